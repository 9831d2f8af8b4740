/*
 * Turns an image's sprite, type and fill settings into pairs of local rectangles and texture
 * rectangles. The sprite's texture rectangle is worked out first; a sliced image then cuts both
 * along the same grid, while the other types produce at most one quad, fitted to the sprite's
 * proportions and trimmed by the fill amount. Position and texture coordinates are cut in step, so
 * the picture is cropped and not squeezed.
 */
#include "engine/ui/image.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace eng {
namespace {

// The sprite's rectangle in texture coordinates, and its size in pixels.
Rect spriteUv(const Sprite* s) {
    // With no sprite or no usable texture, the whole 0..1 range is used.
    if (!s || !s->texture() || s->texture()->width() < 1 || s->texture()->height() < 1)
        return {0, 0, 1, 1};
    const float tw = s->texture()->layoutWidth(), th = s->texture()->layoutHeight();
    Rect r = s->rect();
    return {r.x / tw, r.y / th, r.width / tw, r.height / th};
}

// Shrinks one side of the area to match the sprite's proportions. A square sprite in an area at
// (-100, -50) of 200 x 100 has px = 0.5, so the width becomes 100 and x becomes -50. Empty sizes
// return the area unchanged, which keeps the ratios free of division by zero.
Rect fitAspect(Rect area, const Sprite& s) {
    Rect sr = s.rect();
    if (sr.width <= 0 || sr.height <= 0 || area.width <= 0 || area.height <= 0) return area;
    float spriteRatio = sr.width / sr.height;
    float areaRatio = area.width / area.height;
    // The pivot (the local origin) keeps its relative place in the shrunk rectangle.
    if (areaRatio > spriteRatio) {
        float px = -area.x / area.width;
        area.width = area.height * spriteRatio;
        area.x = -px * area.width;
    } else {
        float py = -area.y / area.height;
        area.height = area.width / spriteRatio;
        area.y = -py * area.height;
    }
    return area;
}

}  // namespace

void Image::setFillAmount(float amount) {
    if (!ui::acceptFinite("image fill amount", amount)) return;
    fillAmount_ = clamp01(amount);
}

void Image::setNativeSize() {
    const Sprite* s = activeSprite().get();
    if (!s) return;
    RectTransform& rt = rectTransform();
    RectTransform::Placement p = rt.placement();
    // With both anchors at one point the parent's size drops out, so sizeDelta is the size itself.
    p.anchorMax = p.anchorMin;
    p.sizeDelta = {s->rect().width, s->rect().height};
    rt.setPlacement(p);
}

int Image::buildQuads(Rect area, Quads& out) const {
    const Sprite* s = activeSprite().get();
    Rect uv = spriteUv(s);
    if (type == ImageType::Sliced && s && s->hasBorder()) {
        Vec4 b = s->border();  // left, bottom, right, top, in sprite pixels
        float tw = s->texture() ? std::max(1.0f, s->texture()->layoutWidth()) : 1;
        float th = s->texture() ? std::max(1.0f, s->texture()->layoutHeight()) : 1;
        // Borders wider than the rectangle shrink together, keeping their proportion.
        float sx = b.x + b.z > area.width && b.x + b.z > 0 ? area.width / (b.x + b.z) : 1;
        float sy = b.y + b.w > area.height && b.y + b.w > 0 ? area.height / (b.y + b.w) : 1;
        // With side borders of 30 each in an area 40 wide, the horizontal factor is 40 / 60: both
        // border columns become 20 wide and nothing is left for the middle.
        const float xs[4] = {area.x, area.x + b.x * sx, area.x + area.width - b.z * sx,
                             area.x + area.width};
        const float ys[4] = {area.y, area.y + b.y * sy, area.y + area.height - b.w * sy,
                             area.y + area.height};
        // The texture cuts use the unshrunk borders, so a reduced corner still shows its whole
        // part of the sprite.
        const float us[4] = {uv.x, uv.x + b.x / tw, uv.x + uv.width - b.z / tw, uv.x + uv.width};
        const float vs[4] = {uv.y, uv.y + b.y / th, uv.y + uv.height - b.w / th, uv.y + uv.height};
        int n = 0;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                if (row == 1 && col == 1 && !fillCenter) continue;
                Rect pos{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
                // Cells without area, such as those of a zero border, take no slot; entries of out
                // past the returned count are left untouched.
                if (pos.width <= 0 || pos.height <= 0) continue;
                out[static_cast<size_t>(n++)] = {
                    pos, {us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]}};
            }
        return n;
    }

    Rect pos = preserveAspect && s ? fitAspect(area, *s) : area;
    if (type == ImageType::Filled) {
        float f = fillAmount_;
        if (f <= 0) return 0;
        bool fromEnd = fillOrigin == FillOrigin::End;
        if (fillMethod == FillMethod::Horizontal) {
            float w = pos.width * f, u = uv.width * f;
            // The start moves before the width is overwritten, because it needs the full width.
            // For x = -50, width 100 and a fill of 0.25 from the end, x becomes 25 and the quad
            // covers 25 to 50, with the last quarter of the texture.
            if (fromEnd) pos.x += pos.width - w, uv.x += uv.width - u;
            pos.width = w, uv.width = u;
        } else {
            float h = pos.height * f, v = uv.height * f;
            if (fromEnd) pos.y += pos.height - h, uv.y += uv.height - v;
            pos.height = h, uv.height = v;
        }
    }
    if (pos.width <= 0 || pos.height <= 0) return 0;
    out[0] = {pos, uv};
    return 1;
}

}  // namespace eng
