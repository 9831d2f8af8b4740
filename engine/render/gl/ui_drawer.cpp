#include "engine/render/gl/ui_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace eng::gl {
namespace {

// Below half a step of an 8-bit channel, blending leaves every pixel as it was.
constexpr float kInvisibleAlpha = 0.5f / 255;
// A kept layout no text drew from in this many frames goes (ten seconds: a label shown
// now and then, a score's "+2", keeps its memory between showings).
constexpr std::uint64_t kForgetLayoutAfterFrames = 600;
// Glyphs a text's kept layout has room for beyond its string's bytes, so that a counter
// that gains a digit lays out again without taking memory.
constexpr size_t kSpareGlyphs = 8;

// Whether two styles lay text out alike (colour aside).
bool sameLayoutStyle(const TextStyle& a, const TextStyle& b) {
    return a.size == b.size && a.hAlign == b.hAlign && a.vAlign == b.vAlign &&
           a.weight == b.weight && a.wrap == b.wrap && a.lineSpacing == b.lineSpacing;
}

Color tintOf(const Graphic& g) {
    return g.material ? g.color * g.material->color : g.color;
}

Vec2 toScreen(const Mat4& m, float x, float y) {
    Vec3 p = m.transformPoint({x, y, 0});
    return {p.x, p.y};
}

// The screen scale of an object's x axis (canvas scale x every local scale above).
float screenScale(const Mat4& m) {
    return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1]);
}

// The screen box of four corners.
Rect boundsOf(const Vec2 (&c)[4]) {
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
          x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x}),
          y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
          y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

TextStyle styleOf(const Text& t) {
    TextStyle st;
    st.color = tintOf(t);
    Vec2 a = anchorFraction(t.alignment);
    st.hAlign = a.x < 0.25f ? HAlign::Left : (a.x > 0.75f ? HAlign::Right : HAlign::Center);
    st.vAlign = a.y > 0.75f ? VAlign::Top : (a.y < 0.25f ? VAlign::Bottom : VAlign::Middle);
    st.weight = (t.fontStyle == FontStyle::Bold || t.fontStyle == FontStyle::BoldItalic)
                    ? FontWeight::Bold
                    : FontWeight::Regular;
    st.wrap = t.horizontalOverflow == HorizontalOverflow::Wrap;
    st.lineSpacing = std::isfinite(t.lineSpacing) && t.lineSpacing > 0 ? t.lineSpacing : 1;
    return st;
}

}  // namespace

void UiDrawer::gatherCanvases(Engine& engine) {
    canvases_.clear();
    for (const auto& o : engine.objects()) {
        if (!o || !o->activeInHierarchy() || o->parent()) continue;
        if (Canvas* c = o->getComponent<Canvas>(); c && c->isActiveAndEnabled())
            canvases_.push_back(c);
    }
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationOrder() < b->creationOrder();
    });
}

int UiDrawer::draw(Engine& engine, Painter2D& painter, FontLibrary& fonts) {
    drawn_ = laidOut_ = 0;
    ++frame_;
    if (frame_ % kForgetLayoutAfterFrames == 0) forgetUnusedLayouts();
    clips_.clear();
    ScreenSize screen = painter.size();
    // What nothing clips still ends at the screen's edges.
    clips_.push_back({0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)});
    gatherCanvases(engine);
    for (Canvas* c : canvases_)
        drawObject(c->object(), painter, fonts);
    return drawn_;
}

int UiDrawer::packTextAhead(Engine& engine, FontLibrary& fonts) {
    gatherCanvases(engine);
    int started = 0;
    for (Canvas* c : canvases_)
        started += packObjectAhead(c->object(), fonts);
    return started;
}

int UiDrawer::packObjectAhead(Object& o, FontLibrary& fonts) {
    if (!o.activeInHierarchy()) return 0;
    int started = 0;
    for (const auto& comp : o.components()) {
        auto* t = dynamic_cast<Text*>(comp.get());
        if (!t || !t->isActiveAndEnabled() || t->text.empty() || t->bestFit) continue;
        TextStyle st = styleOf(*t);
        const float s = screenScale(t->transform().localToWorldMatrix());
        if (st.color.a < kInvisibleAlpha || !(s > 1e-6f)) continue;
        started += fonts.packAhead(st.weight, static_cast<float>(t->fontSize) * s) ? 1 : 0;
    }
    for (Transform* child : o.transform().children())
        started += packObjectAhead(child->object(), fonts);
    return started;
}

void UiDrawer::drawObject(Object& o, Painter2D& painter, FontLibrary& fonts) {
    if (!o.activeInHierarchy()) return;
    bool clipped = false;
    for (const auto& comp : o.components()) {
        if (auto* mask = dynamic_cast<RectMask*>(comp.get()); mask && mask->isActiveAndEnabled()) {
            if (auto* rt = o.getComponent<RectTransform>()) {
                painter.pushClip(rt->worldRect());
                clips_.push_back(intersect(clips_.back(), rt->worldRect()));
                clipped = true;
            }
            break;
        }
    }
    for (const auto& comp : o.components()) {
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !g->isActiveAndEnabled()) continue;
        if (auto* img = dynamic_cast<Image*>(g))
            drawImage(*img, painter);
        else if (auto* txt = dynamic_cast<Text*>(g))
            drawText(*txt, painter, fonts);
    }
    for (Transform* child : o.transform().children())
        drawObject(child->object(), painter, fonts);
    if (clipped) {
        painter.popClip();
        clips_.pop_back();
    }
}

void UiDrawer::drawImage(Image& image, Painter2D& painter) {
    Color tint = tintOf(image);
    if (tint.a < kInvisibleAlpha) return;
    Image::Quads quads;
    int n = image.buildQuads(quads);
    const auto& sprite = image.activeSprite();
    const std::shared_ptr<Texture>* texture = nullptr;
    if (sprite && sprite->texture())
        texture = &sprite->texture();
    else if (image.material && image.material->mainTexture)
        texture = &image.material->mainTexture;
    static const std::shared_ptr<Texture> none;
    const Mat4& m = image.transform().localToWorldMatrix();
    bool drawnQuad = false;
    for (int i = 0; i < n; ++i) {
        const Rect& r = quads[static_cast<size_t>(i)].position;
        if (r.width == 0 || r.height == 0) continue;
        Vec2 corners[4] = {toScreen(m, r.x, r.y), toScreen(m, r.x + r.width, r.y),
                           toScreen(m, r.x, r.y + r.height),
                           toScreen(m, r.x + r.width, r.y + r.height)};
        // A list row scrolled out of its mask (or anything off the screen) is not drawn.
        if (!overlaps(boundsOf(corners), clips_.back())) continue;
        painter.drawQuad(corners, texture ? *texture : none, quads[static_cast<size_t>(i)].uv,
                         tint);
        drawnQuad = true;
    }
    if (drawnQuad) ++drawn_;
}

float UiDrawer::screenFontSize(const Text& t, float scale, Rect box, FontLibrary& fonts) {
    if (!t.bestFit) return static_cast<float>(t.fontSize) * scale;
    TextStyle st = styleOf(t);
    int lo = std::max(1, std::min(t.minSize, t.maxSize)), hi = std::max(t.minSize, t.maxSize);
    // Largest size whose laid-out text stays inside the box (binary search; the fit
    // only shrinks as the size grows).
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        st.size = static_cast<float>(mid) * scale;
        Vec2 need = fonts.measureBox(t.text, box.width, st);
        if (need.x <= box.width + 0.5f && need.y <= box.height + 0.5f)
            lo = mid;
        else
            hi = mid - 1;
    }
    return static_cast<float>(lo) * scale;
}

void UiDrawer::drawText(Text& text, Painter2D& painter, FontLibrary& fonts) {
    if (text.text.empty()) return;
    TextStyle st = styleOf(text);
    if (st.color.a < kInvisibleAlpha) return;
    const Mat4& m = text.transform().localToWorldMatrix();
    float s = screenScale(m);
    if (!(s > 1e-6f)) return;
    Rect r = text.rectTransform().rect();
    // Out of its mask or the screen: not even laid out. A text that overflows its box
    // (no truncation) may still reach in, so only a truncated one is judged by its box.
    if (text.verticalOverflow == VerticalOverflow::Truncate &&
        text.horizontalOverflow != HorizontalOverflow::Overflow) {
        Vec2 box[4] = {toScreen(m, r.x, r.y), toScreen(m, r.x + r.width, r.y),
                       toScreen(m, r.x, r.y + r.height),
                       toScreen(m, r.x + r.width, r.y + r.height)};
        // A line cut by the box's edge still shows whole: a line's height of slack.
        Rect b = boundsOf(box);
        b.y -= b.height;
        b.height *= 3;
        if (!overlaps(b, clips_.back())) return;
    }
    // Laid out in "screen-sized local" space (local x s), then carried to the screen.
    Rect box{r.x * s, r.y * s, r.width * s, r.height * s};
    // What decides the layout: the style with the size asked for (a best-fit text's
    // comes out of its range and box).
    TextStyle asked = st;
    asked.size = text.bestFit ? 0 : static_cast<float>(text.fontSize) * s;
    Layout& kept = layouts_[&text];
    kept.lastFrame = frame_;
    std::shared_ptr<Texture> atlas = kept.atlas.lock();
    const bool same =
        atlas && kept.text == text.text && sameLayoutStyle(kept.style, asked) &&
        (!text.bestFit || (kept.minSize == text.minSize && kept.maxSize == text.maxSize)) &&
        kept.box == box && kept.scale == s;
    if (!same) {
        ++laidOut_;
        kept.text = text.text;
        kept.style = asked;
        kept.minSize = text.minSize;
        kept.maxSize = text.maxSize;
        kept.box = box;
        kept.scale = s;
        st.size = screenFontSize(text, s, box, fonts);
        kept.size = st.size;
        kept.glyphs.reserve(text.text.size() + kSpareGlyphs);
        const std::shared_ptr<Texture>* laid = fonts.layout(text.text, box, st, kept.glyphs);
        atlas = laid ? *laid : nullptr;
        kept.atlas = atlas;
        if (!atlas) kept.glyphs.clear();
    }
    if (!atlas) return;
    bool truncate = text.verticalOverflow == VerticalOverflow::Truncate;
    for (const GlyphQuad& g : kept.glyphs) {
        if (truncate && (g.rect.y + g.rect.height < box.y || g.rect.y > box.y + box.height))
            continue;
        float x0 = g.rect.x / s, y0 = g.rect.y / s, x1 = (g.rect.x + g.rect.width) / s,
              y1 = (g.rect.y + g.rect.height) / s;
        Vec2 corners[4] = {toScreen(m, x0, y0), toScreen(m, x1, y0), toScreen(m, x0, y1),
                           toScreen(m, x1, y1)};
        painter.drawQuad(corners, atlas, g.uv, st.color);
    }
    ++drawn_;
}

void UiDrawer::forgetUnusedLayouts() {
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (frame_ - it->second.lastFrame >= kForgetLayoutAfterFrames)
            it = layouts_.erase(it);
        else
            ++it;
    }
}

}  // namespace eng::gl
