#pragma once
// Layout groups place their active children (those with a RectTransform) inside their
// own rectangle, minus the padding. They take over each child's anchors (pinned to the
// group's upper-left corner), size and position; the child's pivot is kept.
//
//   HorizontalLayoutGroup  a row, left to right, `spacing` apart. Each child keeps its
//                          width, or, with childWidthSource set, is made exactly as wide
//                          as that rectangle (the pages of a scroll view: one viewport
//                          wide each); controlChildHeight makes every child as tall as
//                          the group's inner height.
//   GridLayoutGroup        cells of cellSize, filled row by row from the upper left,
//                          `columns` per row (0: as many as fit the width).
// childAlignment places the whole arrangement when it is smaller (or larger) than the
// group's inner rectangle.
//
// With a ContentSizeFitter on the same object, the group's own rectangle grows to what
// the children need: a row of N pages of one viewport width is then exactly N
// viewports wide.
#include <cstdint>
#include <vector>

#include "engine/ui/layout_controller.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_types.hpp"

namespace eng {

class LayoutGroup : public LayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The size the current arrangement needs, padding included (as of the last layout).
    Vec2 preferredSize() const { return preferred_; }
    // The children laid out last time, in order.
    const std::vector<RectTransform*>& layoutChildren() const { return children_; }

    bool updateLayout() override;

protected:
    RectTransform& rect();
    // Places children_ and sets preferred_.
    virtual void arrange(const Rect& area) = 0;
    // True when a setting differs from the last layout (and remembers the new ones).
    virtual bool settingsChanged() = 0;
    // Extra rectangles the layout depends on.
    virtual std::uint64_t dependencyVersion() const { return 0; }
    // The start of the arrangement for a block of `needed` size, by childAlignment.
    Vec2 startOffset(const Rect& area, Vec2 needed) const;
    static void place(RectTransform& child, Vec2 topLeftOffset, Vec2 size);

    std::vector<RectTransform*> children_;
    Vec2 preferred_{};

private:
    bool childrenChanged();
    void rememberChildren();

    struct Seen {
        const Transform* transform;
        Ref<RectTransform> rect;
        std::uint64_t version;
        bool active;
    };
    std::vector<Seen> seen_;
    Ref<RectTransform> rect_;
    std::uint64_t selfVersion_ = 0;
    std::uint64_t rectEpochSeen_ = 0;  // RectTransform::anyRectVersion() at the last look
    std::uint64_t dependencyVersion_ = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool controlChildHeight = false;
    Ref<RectTransform> childWidthSource;

protected:
    void arrange(const Rect& area) override;
    bool settingsChanged() override;
    std::uint64_t dependencyVersion() const override;

private:
    struct Settings {
        RectOffset padding;
        TextAnchor alignment;
        float spacing;
        bool controlHeight;
        const RectTransform* source;
        bool operator==(const Settings&) const = default;
    };
    Settings last_{};
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{};
    int columns = 0;  // 0: as many as fit the width

protected:
    void arrange(const Rect& area) override;
    bool settingsChanged() override;

private:
    struct Settings {
        RectOffset padding;
        TextAnchor alignment;
        Vec2 cellSize;
        Vec2 spacing;
        int columns;
        bool operator==(const Settings&) const = default;
    };
    Settings last_{};
};

// Sizes its own rectangle to the preferred size of the layout group on the same object,
// on the axes asked for (with the current anchors, so a left-pivoted row grows to the
// right).
class ContentSizeFitter : public LayoutController {
public:
    enum class FitMode : std::uint8_t { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    bool updateLayout() override;

private:
    Ref<LayoutGroup> group_;
    Ref<RectTransform> rect_;
    bool warned_ = false;
};

}  // namespace eng
