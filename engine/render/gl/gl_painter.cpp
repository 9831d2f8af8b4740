/*
 * Turns 2D paint calls into textured quads in a QuadList, each under the scissor box current when
 * it was added. A pass runs begin, paint calls, end, then draw, which uses the size given to
 * begin. The list outlives end, so it can be inspected before it is drawn.
 */
#include "engine/render/gl/gl_painter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/gl/gl_convention.hpp"

namespace eng::gl {
namespace {

bool coverage(const std::shared_ptr<Texture>& t) {
    return t && t->format == TexelFormat::Coverage;
}

}  // namespace

void GlPainter::begin(ScreenSize size) {
    size_ = size;
    clips_.clear();
    list_.clear();
}

void GlPainter::end() {
    // Clips left unpopped must not reach past the pass.
    clips_.clear();
    list_.setScissor(nullptr);
}

void GlPainter::draw(int* drawCalls) {
    batch_.draw(list_,
                ortho(0, static_cast<float>(size_.width), 0, static_cast<float>(size_.height)),
                drawCalls);
}

void GlPainter::fillRect(Rect r, Color c) {
    if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
    list_.addRect(0, r, {0, 0, 1, 1}, c);
}

void GlPainter::drawImage(Rect r, const std::shared_ptr<Texture>& texture, Rect uv, Color tint) {
    // Only a zero size is skipped; a negative one goes through, unlike in fillRect. Without a
    // texture, name 0 is used, as for plain fills.
    if (tint.a <= 0 || r.width == 0 || r.height == 0) return;
    GLuint t = texture ? textures_.get(texture, uploads_) : 0;
    list_.addRect(t, r, uv, tint, coverage(texture));
}

void GlPainter::drawQuad(const Vec2 (&c)[4], const std::shared_ptr<Texture>& texture, Rect uv,
                         Color tint) {
    if (tint.a <= 0) return;
    GLuint t = texture ? textures_.get(texture, uploads_) : 0;
    // Corners run row by row, not round the outline: 1 is across from 0 in u, 2 is along v, and 3
    // is opposite 0.
    QuadCorners q{
        {{c[0].x, c[0].y, 0}, {c[1].x, c[1].y, 0}, {c[2].x, c[2].y, 0}, {c[3].x, c[3].y, 0}},
        {{uv.x, uv.y},
         {uv.x + uv.width, uv.y},
         {uv.x, uv.y + uv.height},
         {uv.x + uv.width, uv.y + uv.height}}};
    list_.add(t, q, tint, coverage(texture));
}

void GlPainter::drawText(std::string_view text, Rect box, const TextStyle& style) {
    if (style.color.a <= 0) return;
    const std::shared_ptr<Texture>* atlas = fonts_.layout(text, box, style, glyphs_);
    // No atlas means nothing to draw.
    if (!atlas) return;
    GLuint t = textures_.get(*atlas, uploads_);
    for (const GlyphQuad& g : glyphs_)
        list_.addRect(t, g.rect, g.uv, style.color, coverage(*atlas));
}

Vec2 GlPainter::measureText(std::string_view text, float size, FontWeight weight) {
    return fonts_.measure(text, size, weight);
}

// Stores the overlap with the enclosing clip, so the top entry alone is enough for applyClip. {80,
// 80, 50, 50} inside {0, 0, 100, 100} becomes {80, 80, 20, 20}; rectangles that do not meet get a
// zero size.
void GlPainter::pushClip(Rect r) {
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        float x1 = std::min(r.x + r.width, o.x + o.width),
              y1 = std::min(r.y + r.height, o.y + o.height);
        r = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
    }
    clips_.push_back(r);
    applyClip();
}

void GlPainter::popClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    applyClip();
}

void GlPainter::applyClip() {
    if (clips_.empty()) {
        list_.setScissor(nullptr);
        return;
    }
    const Rect& r = clips_.back();
    // Rounds outwards to keep partly covered pixels: x from 10.4 to 15.6 becomes 10 to 16, a width
    // of 6.
    auto x = static_cast<int>(std::floor(r.x)), y = static_cast<int>(std::floor(r.y));
    auto w = static_cast<int>(std::ceil(r.x + r.width)) - x,
         h = static_cast<int>(std::ceil(r.y + r.height)) - y;
    const ScissorBox box{x, y, std::max(w, 0), std::max(h, 0)};
    list_.setScissor(&box);
}

}  // namespace eng::gl
