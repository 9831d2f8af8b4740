/*
 * Arranges child rectangles in rows or grids and sizes a group's own rectangle to fit them. A
 * layout pass first compares settings, rectangle versions and the child list with what the last
 * pass recorded, and does nothing if all agree. Otherwise it collects the active children, lets
 * the subclass arrange them, and records the new state afterwards. Arranging also stores the
 * preferred size, which the content size fitter reads once it has updated the group; a resize by
 * the fitter changes the group's rectangle version and so triggers another arrangement on the next
 * pass.
 */
#include "engine/ui/layout_group.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace eng {

// ---------------------------------------------------------------- LayoutGroup

RectTransform& LayoutGroup::rect() {
    if (RectTransform* r = rect_.get()) return *r;
    RectTransform* r = object().getComponent<RectTransform>();
    if (!r) r = &object().addComponent<RectTransform>();
    rect_ = r;
    return *r;
}

// Compares the children in order with the last snapshot, so additions, removals, reordering,
// showing and hiding all count. Rectangle versions are checked only if some rectangle anywhere
// changed since the last look.
bool LayoutGroup::childrenChanged() {
    const auto& kids = transform().children();
    if (kids.size() != seen_.size()) return true;
    // While no rectangle anywhere changed, only membership can have (a drag moves the
    // content every frame without resizing anything).
    const bool rectsMayHaveChanged = RectTransform::anyRectVersion() != rectEpochSeen_;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Seen& s = seen_[i];
        if (s.transform != kids[i] || s.active != kids[i]->object().activeSelf()) return true;
        if (rectsMayHaveChanged)
            if (const RectTransform* r = s.rect.get(); r && r->rectVersion() != s.version)
                return true;
    }
    // Reached only when nothing differed, so these rectangle changes need not be examined again.
    // If a difference was found, updateLayout() records the epoch after arranging.
    rectEpochSeen_ = RectTransform::anyRectVersion();
    return false;
}

void LayoutGroup::rememberChildren() {
    seen_.clear();
    // Inactive children and those without a rectangle are recorded too, since childrenChanged()
    // compares against the full child list.
    for (Transform* t : transform().children()) {
        RectTransform* r = t->object().getComponent<RectTransform>();
        seen_.push_back({t, r, r ? r->rectVersion() : 0, t->object().activeSelf()});
    }
}

bool LayoutGroup::updateLayout() {
    RectTransform& self = rect();
    bool changed = dirty_;
    // Each check is joined with |= so that all of them run. settingsChanged() also stores the new
    // settings; skipping it while another check was true would cause a needless second layout next
    // time.
    changed |= settingsChanged();
    changed |= self.rectVersion() != selfVersion_;
    changed |= dependencyVersion() != dependencyVersion_;
    changed |= childrenChanged();
    if (!changed) return false;
    children_.clear();
    for (Transform* t : transform().children())
        if (t->object().activeSelf())
            if (auto* r = t->object().getComponent<RectTransform>()) children_.push_back(r);
    arrange(self.rect());
    // The snapshot must follow arrange(): placing children can raise their versions, and an
    // earlier snapshot would make the group's own work look like a new change.
    rememberChildren();
    rectEpochSeen_ = RectTransform::anyRectVersion();
    selfVersion_ = self.rectVersion();
    dependencyVersion_ = dependencyVersion();
    dirty_ = false;
    return true;
}

// The free space is shared out by the alignment fraction. With an inner width of 300, a block of
// 200 and a fraction of 0.5, the block starts 50 past the left padding; a block of 400 would start
// 50 before it and overhang both sides equally.
Vec2 LayoutGroup::startOffset(const Rect& area, Vec2 needed) const {
    Vec2 f = anchorFraction(childAlignment);
    float innerW = area.width - padding.horizontal();
    float innerH = area.height - padding.vertical();
    // Offsets from the upper-left corner, x to the right and y downwards.
    return {padding.left + (innerW - needed.x) * f.x,
            padding.top + (innerH - needed.y) * (1 - f.y)};
}

void LayoutGroup::place(RectTransform& child, Vec2 topLeftOffset, Vec2 size) {
    Vec2 pivot = child.pivot();
    // Both anchors sit on the parent's upper-left corner, so sizeDelta equals the size, and the
    // position is that of the pivot with y negated. An offset of (10, 20), a size of 100 x 50 and
    // a centred pivot give (60, -45).
    child.setPlacement({.anchorMin = {0, 1},
                        .anchorMax = {0, 1},
                        .pivot = pivot,
                        .anchoredPosition = {topLeftOffset.x + size.x * pivot.x,
                                             -(topLeftOffset.y + size.y * (1 - pivot.y))},
                        .sizeDelta = size});
}

// ---------------------------------------------------------------- HorizontalLayoutGroup

bool HorizontalLayoutGroup::settingsChanged() {
    Settings now{padding, childAlignment, spacing, controlChildHeight, childWidthSource.get()};
    if (now == last_) return false;
    last_ = now;
    return true;
}

// Resizing the source rectangle must trigger a layout even though it need not be a child of this
// group.
std::uint64_t HorizontalLayoutGroup::dependencyVersion() const {
    const RectTransform* s = childWidthSource.get();
    return s ? s->rectVersion() : 0;
}

void HorizontalLayoutGroup::arrange(const Rect& area) {
    const RectTransform* source = childWidthSource.get();
    float innerH = area.height - padding.vertical();
    float sourceWidth = source ? source->size().x : 0;
    float width = 0, height = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
        Vec2 s = children_[i]->size();
        // Spacing goes only between children: three children at a source width of 1080 with
        // spacing 20 need 3280, and are placed 1100 apart.
        width += (source ? sourceWidth : s.x) + (i > 0 ? spacing : 0);
        height = std::max(height, controlChildHeight ? innerH : s.y);
    }
    Vec2 start = startOffset(area, {width, height});
    float x = start.x;
    float fy = 1 - anchorFraction(childAlignment).y;
    for (RectTransform* c : children_) {
        Vec2 s = c->size();
        Vec2 size{source ? sourceWidth : s.x, controlChildHeight ? innerH : s.y};
        // Each child is aligned vertically on its own, so children of different heights can share
        // a bottom or centre line; only the x of the block's start is used.
        float y = padding.top + (innerH - size.y) * fy;
        place(*c, {x, y}, size);
        x += size.x + spacing;
    }
    preferred_ = {padding.horizontal() + width, padding.vertical() + height};
}

// ---------------------------------------------------------------- GridLayoutGroup

bool GridLayoutGroup::settingsChanged() {
    Settings now{padding, childAlignment, cellSize, spacing, columns};
    if (now == last_) return false;
    last_ = now;
    return true;
}

void GridLayoutGroup::arrange(const Rect& area) {
    int n = static_cast<int>(children_.size());
    Vec2 step = cellSize + spacing;
    int cols = columns;
    if (cols <= 0) {
        float innerW = area.width - padding.horizontal();
        // One spacing is added because the last column has none after it. An inner width of 320
        // with cells of 100 and spacing 10 gives 330 / 110 = 3 columns. A step of zero or less
        // falls back to one column.
        cols = step.x > 0 ? static_cast<int>(std::floor((innerW + spacing.x) / step.x)) : 1;
    }
    cols = std::max(1, cols);
    // Rounds up, so seven children in three columns take three rows.
    int rows = n > 0 ? (n + cols - 1) / cols : 0;
    // A single part-filled row is aligned by the cells it uses, not by the full column count.
    int usedCols = std::min(cols, std::max(n, 1));
    Vec2 needed{usedCols * cellSize.x + (usedCols - 1) * spacing.x,
                rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0};
    Vec2 start = startOffset(area, needed);
    for (int i = 0; i < n; ++i) {
        int col = i % cols, row = i / cols;
        place(*children_[static_cast<size_t>(i)],
              {start.x + static_cast<float>(col) * step.x,
               start.y + static_cast<float>(row) * step.y},
              cellSize);
    }
    preferred_ = {padding.horizontal() + needed.x, padding.vertical() + needed.y};
}

// ---------------------------------------------------------------- ContentSizeFitter

bool ContentSizeFitter::updateLayout() {
    LayoutGroup* g = group_.get();
    if (!g) {
        g = object().getComponent<LayoutGroup>();
        group_ = g;
        if (!g) {
            if (!warned_)
                log::warningf(
                    "content size fitter on \"%s\": no layout group on the object; it sizes "
                    "nothing",
                    object().name().c_str());
            warned_ = true;
            return false;
        }
    }
    // Updating the group here makes the preferred size current whichever of the two components is
    // visited first. A disabled group is not updated, so its last preferred size is used.
    if (g->isActiveAndEnabled()) g->updateLayout();
    RectTransform* r = rect_.get();
    if (!r) {
        r = object().getComponent<RectTransform>();
        rect_ = r;
        if (!r) return false;
    }
    Vec2 want = g->preferredSize();
    Vec2 have = r->size();
    bool changed = false;
    if (horizontalFit == FitMode::PreferredSize && have.x != want.x) {
        r->setSizeWithCurrentAnchors(Axis::Horizontal, want.x);
        changed = true;
    }
    if (verticalFit == FitMode::PreferredSize && have.y != want.y) {
        r->setSizeWithCurrentAnchors(Axis::Vertical, want.y);
        changed = true;
    }
    dirty_ = false;
    return changed;
}

}  // namespace eng
