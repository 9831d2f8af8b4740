// Overlay drawers: order, removal and additions while painting.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/overlay.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using namespace eng;

// Records fills by their colour's red channel, as a label.
class RecordingPainter final : public Painter2D {
public:
    // Labels in the order the drawers painted. Only fillRect adds to it, so images, quads and text
    // leave no trace in the order checks.
    std::vector<int> fills;
    ScreenSize size() const override { return {100, 200}; }
    // Turns the red channel back into the label. Label 3 arrives as 0.3, and 0.3 * 10 + 0.5 is
    // about 3.5, which the cast cuts to 3; without the half, a product just under 3 would become
    // 2.
    void fillRect(Rect, Color c) override { fills.push_back(static_cast<int>(c.r * 10 + 0.5f)); }
    void drawImage(Rect, const std::shared_ptr<Texture>&, Rect uv, Color) override { lastUv = uv; }
    void drawQuad(const Vec2 (&)[4], const std::shared_ptr<Texture>&, Rect, Color) override {}
    void drawText(std::string_view, Rect, const TextStyle&) override {}
    Vec2 measureText(std::string_view, float, FontWeight) override { return {}; }
    void pushClip(Rect) override {}
    void popClip() override {}
    Rect lastUv{};
};

class Overlays : public hr::test::SceneTest {
protected:
    OverlayDrawers& drawers() { return overlayDrawers(engine); }
    // One call stands for one frame: the painter is new each time, so the result holds no labels
    // from an earlier paint.
    std::vector<int> paint() {
        RecordingPainter p;
        drawers().paint(p);
        return p.fills;
    }
    static OverlayDrawers::Drawer fill(int label) {
        return [label](Painter2D& p) {
            p.fillRect({}, Color{static_cast<float>(label) / 10, 0, 0});
        };
    }
};

TEST_F(Overlays, PaintInOrderThenRegistration) {
    // Labels 3 and 4 share order 10, so only their registration order can put 3 first.
    drawers().add(fill(3), 10);
    drawers().add(fill(1), -5);
    drawers().add(fill(4), 10);
    drawers().add(fill(2), 0);
    EXPECT_EQ(paint(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(&overlayDrawers(engine), engine.system<OverlayDrawers>())
        << "one set of drawers per engine";
}

TEST_F(Overlays, RemovalWhilePaintingIsImmediateAdditionsWaitForTheNextFrame) {
    // Both ids are captured by reference, because the drawer is registered before either is known;
    // it reads them only when painted, after both are assigned.
    int second = 0;
    int self = 0;
    self = drawers().add(
        [&](Painter2D& p) {
            p.fillRect({}, Color{0.1f, 0, 0});
            drawers().remove(self);
            drawers().remove(second);
            // Order -100 sorts before the running drawer, yet label 5 must be missing from the
            // first paint and be alone in the second.
            drawers().add(fill(5), -100);
        },
        0);
    second = drawers().add(fill(2), 1);
    EXPECT_EQ(paint(), (std::vector<int>{1})) << "the removed drawer ran in the same frame";
    EXPECT_EQ(paint(), (std::vector<int>{5}));
    drawers().remove(12345);  // unknown: ignored
    EXPECT_EQ(drawers().count(), 1);
}

TEST(SpriteUv, IsTheSpriteRectangleInTextureUnits) {
    auto t = Texture::create(200, 100);
    auto s = Sprite::create(t, {50, 25, 100, 50});
    // For the 200 x 100 texture: 50/200 and 25/100 give 0.25, 100/200 and 50/100 give 0.5.
    Rect uv = spriteUv(*s);
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    EXPECT_FLOAT_EQ(uv.y, 0.25f);
    EXPECT_FLOAT_EQ(uv.width, 0.5f);
    EXPECT_FLOAT_EQ(uv.height, 0.5f);
    RecordingPainter p;
    // The recorder has no drawSprite of its own; the call has to arrive at drawImage for lastUv to
    // be set.
    p.drawSprite({}, *s, Color::white());
    EXPECT_EQ(p.lastUv, uv);
}

}  // namespace
