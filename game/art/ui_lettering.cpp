/*
 * Paints a word in thick, round-ended strokes without a font. Each supported letter is a set of
 * polylines in em units. paintLettering lays the letters out, finds the largest scale that fits
 * the cell, and stores for each texel near a letter the distance to the closest stroke line.
 * Shadow, outline and fill are then read from that one field with different thresholds, so they
 * follow the same shape.
 */
#include "game/art/ui_lettering.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "game/art/pixel_painter.hpp"

namespace hoop::art {

namespace {

using eng::Vec2;

// Strokes in em units: x from the letter's left, y up from the baseline, cap height 1.
constexpr float kStroke = 0.125f;  // half width of a stroke
// One letter's advance is its width + 2 * kStroke + kGap: after an 'R' of width 0.62 the next
// letter starts 0.94 further on.
constexpr float kGap = 0.07f;      // between letters, beyond their strokes

// The width is measured between stroke centre lines; the strokes' thickness extends kStroke beyond
// it on both sides.
struct Glyph {
    float width = 0;
    std::vector<std::vector<Vec2>> strokes;  // polylines
};

// Appends segments + 1 points, both ends included. Going from a larger to a smaller angle runs
// clockwise. An arc that starts where the line already ends repeats that point, which
// segmentDistance tolerates.
void addArc(std::vector<Vec2>& line, Vec2 centre, Vec2 radius, float fromDeg, float toDeg,
            int segments) {
    for (int i = 0; i <= segments; ++i) {
        float a =
            (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(segments)) *
            eng::kDeg2Rad;
        line.push_back({centre.x + radius.x * std::cos(a), centre.y + radius.y * std::sin(a)});
    }
}

// Must cover the same characters as canLetter. One accepted there but absent here would have no
// strokes, yet still take up 0.32 em of the word.
Glyph glyph(char c) {
    Glyph g;
    switch (c) {
        case 'R': {
            g.width = 0.62f;
            std::vector<Vec2> bowl{{0, 0}, {0, 1}, {0.32f, 1}};
            // Runs clockwise from the top of the bowl, (0.32, 1), to (0.32, 0.5); the next point
            // closes it back to the stem.
            addArc(bowl, {0.32f, 0.75f}, {0.25f, 0.25f}, 90, -90, 10);
            bowl.push_back({0, 0.5f});
            g.strokes = {bowl, {{0.28f, 0.5f}, {0.62f, 0}}};
            break;
        }
        case 'E':
            g.width = 0.54f;
            g.strokes = {{{0.54f, 1}, {0, 1}, {0, 0}, {0.54f, 0}}, {{0, 0.52f}, {0.44f, 0.52f}}};
            break;
        case 'A':
            g.width = 0.74f;
            // The bar stops just short of the legs' centre lines, which are at about 0.133 and
            // 0.607 at this height, so its ends vanish inside their thickness.
            g.strokes = {{{0, 0}, {0.37f, 1}, {0.74f, 0}}, {{0.15f, 0.36f}, {0.59f, 0.36f}}};
            break;
        case 'D': {
            g.width = 0.66f;
            std::vector<Vec2> d{{0.2f, 0}, {0, 0}, {0, 1}, {0.2f, 1}};
            addArc(d, {0.2f, 0.5f}, {0.46f, 0.5f}, 90, -90, 14);
            g.strokes = {d};
            break;
        }
        case 'Y':
            g.width = 0.7f;
            g.strokes = {{{0, 1}, {0.35f, 0.5f}, {0.7f, 1}}, {{0.35f, 0.5f}, {0.35f, 0}}};
            break;
        case 'G': {
            g.width = 0.74f;
            std::vector<Vec2> arc;
            // Counter-clockwise from the upper right round to the middle of the right side, from
            // where the bar runs inward.
            addArc(arc, {0.37f, 0.5f}, {0.37f, 0.5f}, 48, 360, 24);
            arc.push_back({0.42f, 0.5f});
            g.strokes = {arc};
            break;
        }
        case 'O': {
            g.width = 0.76f;
            std::vector<Vec2> ring;
            addArc(ring, {0.38f, 0.5f}, {0.38f, 0.5f}, 0, 360, 28);
            g.strokes = {ring};
            break;
        }
        case 'H':
            g.width = 0.62f;
            g.strokes = {{{0, 0}, {0, 1}}, {{0.62f, 0}, {0.62f, 1}}, {{0, 0.52f}, {0.62f, 0.52f}}};
            break;
        case 'P': {
            g.width = 0.58f;
            std::vector<Vec2> bowl{{0, 0}, {0, 1}, {0.3f, 1}};
            addArc(bowl, {0.3f, 0.74f}, {0.26f, 0.26f}, 90, -90, 12);
            bowl.push_back({0, 0.48f});
            g.strokes = {bowl};
            break;
        }
        case 'U': {
            g.width = 0.64f;
            std::vector<Vec2> cup{{0, 1}, {0, 0.32f}};
            addArc(cup, {0.32f, 0.32f}, {0.32f, 0.32f}, 180, 360, 14);
            cup.push_back({0.64f, 1});
            g.strokes = {cup};
            break;
        }
        case 'S': {
            g.width = 0.6f;
            std::vector<Vec2> s;
            // The upper arc ends at 270 degrees, (0.3, 0.5), exactly where the lower one starts at
            // 90. The second then turns the other way, which makes the S bend.
            addArc(s, {0.3f, 0.75f}, {0.28f, 0.25f}, 15, 270, 14);
            addArc(s, {0.3f, 0.25f}, {0.3f, 0.25f}, 90, -165, 14);
            g.strokes = {s};
            break;
        }
        case '!':
            // Zero width still leaves room for the stroke, as the layout adds the thickness
            // itself.
            g.width = 0;
            // The second stroke has no length and becomes a round dot of radius kStroke.
            g.strokes = {{{0, 1}, {0, 0.34f}}, {{0, 0}, {0, 0}}};
            break;
        default:
            break;
    }
    return g;
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = ba.x * ba.x + ba.y * ba.y;
    // The clamp keeps the nearest point on the segment, which gives strokes round ends. A
    // zero-length segment would divide by zero, so it is measured from `a`.
    float h = len2 > 0 ? eng::clamp01((pa.x * ba.x + pa.y * ba.y) / len2) : 0.0f;
    Vec2 d = pa - ba * h;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

bool canLetter(char c) {
    switch (c) {
        case 'A':
        case 'D':
        case 'E':
        case 'G':
        case 'H':
        case 'O':
        case 'P':
        case 'R':
        case 'S':
        case 'U':
        case 'Y':
        case '!':
            return true;
        default:
            return false;
    }
}

// The cell is in layout pixels and `scale` is texels per layout pixel; zero or less counts as 1.
// If the word has no supported character, the function returns before touching the target.
void paintLettering(eng::Texture& target, eng::Rect layoutCell, std::string_view word,
                    const LetteringStyle& style, float scale) {
    // The letters scale with their cell: everything below is in texels of the cell.
    const float k = scale > 0 ? scale : 1.0f;
    const eng::Rect cell{layoutCell.x * k, layoutCell.y * k, layoutCell.width * k,
                         layoutCell.height * k};
    // Lay the word out in em units.
    struct Placed {
        Glyph g;
        float x;
    };
    std::vector<Placed> letters;
    // Starts half a stroke in, so the first letter's left edge falls at 0.
    float x = kStroke;
    for (char c : word) {
        // Unsupported characters, spaces included, are dropped without leaving a gap.
        if (!canLetter(c)) continue;
        Glyph g = glyph(c);
        letters.push_back({g, x});
        x += g.width + 2 * kStroke + kGap;
    }
    if (letters.empty()) return;
    const float wordWidth =
        x - kGap - kStroke;  // the first stroke's left edge to the last one's right
    const float slant = style.slant;

    // Pixels per em: the cap height asked for, less if the word would not fit across.
    const float outline = 0.07f, shadowDrop = 0.09f;
    // Cap height plus stroke and outline above and below, plus the shadow: 1.48 em.
    const float emHeight = 1 + 2 * (kStroke + outline) + shadowDrop;
    // The second limit is about 0.635 of the cell's height, so a larger style.capHeight changes
    // nothing.
    float ppe = std::min(cell.height * style.capHeight, cell.height * 0.94f / emHeight);
    ppe = std::min(ppe, cell.width * 0.96f / (wordWidth + slant * 1.2f + 2 * outline));
    const float originX = (cell.width - (wordWidth + slant) * ppe) * 0.5f;
    // Centres the capitals, then lifts them by half the shadow's drop to balance the space it
    // takes below.
    const float originY = (cell.height - ppe) * 0.5f + shadowDrop * ppe * 0.5f;

    // Distance (in em) from a cell pixel to the nearest stroke centre line, un-slanted.
    const int w = static_cast<int>(cell.width), h = static_cast<int>(cell.height);
    std::vector<float> field(static_cast<size_t>(w) * static_cast<size_t>(h),
                             std::numeric_limits<float>::max());
    // The furthest a layer can draw from a stroke, with two texels to spare for soft edges. Texels
    // beyond it keep the huge starting value and read as far outside.
    const float reach = kStroke + outline + shadowDrop + 2.0f / ppe;
    for (const Placed& l : letters) {
        // The letter's pixel box, slant and reach included.
        float left = originX + (l.x - reach) * ppe,
              right = originX + (l.x + l.g.width + reach + slant * 1.3f) * ppe;
        int x0 = std::max(0, static_cast<int>(left)), x1 = std::min(w, static_cast<int>(right) + 1);
        for (int py = 0; py < h; ++py) {
            float ey = (static_cast<float>(py) + 0.5f - originY) / ppe;
            if (ey < -reach || ey > 1 + reach) continue;
            for (int px = x0; px < x1; ++px) {
                // Undoes the slant by shifting each row back in proportion to its height, so
                // distances are measured against upright letters.
                float ex = (static_cast<float>(px) + 0.5f - originX) / ppe - slant * ey - l.x;
                // Begins from what earlier letters left, so where letters' boxes overlap the
                // nearest stroke wins.
                float d = field[static_cast<size_t>(py) * static_cast<size_t>(w) +
                                static_cast<size_t>(px)];
                for (const auto& line : l.g.strokes) {
                    if (line.size() == 1 ||
                        (line.size() == 2 && line[0].x == line[1].x && line[0].y == line[1].y)) {
                        d = std::min(d, segmentDistance({ex, ey}, line[0], line[0]));
                        continue;
                    }
                    // Written as i + 1 < size because size() is unsigned: size() - 1 would wrap
                    // round for an empty line.
                    for (size_t i = 0; i + 1 < line.size(); ++i)
                        d = std::min(d, segmentDistance({ex, ey}, line[i], line[i + 1]));
                }
                field[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)] =
                    d;
            }
        }
    }
    // Reads the nearest texel's distance, converted from em to texels. Positions outside the cell
    // are clamped to its border, which the shadow's raised lookup needs in the top rows.
    auto at = [&](Vec2 p) {
        int px = std::clamp(static_cast<int>(p.x), 0, w - 1),
            py = std::clamp(static_cast<int>(p.y), 0, h - 1);
        return field[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)] *
               ppe;
    };

    // The cell is already in texels here, so no scale is passed on.
    PixelPainter p(target, cell);
    p.clear(style.outline);
    const float stroke = kStroke * ppe, rim = outline * ppe, drop = shadowDrop * ppe;
    // Drop shadow, outline, then the fill with its gradient and a lit upper edge.
    p.fill(
        [&](Vec2 q) {
            return at({q.x, q.y + drop}) - stroke - rim - 0.35f * drop;
        },
        [&](Vec2 q) {
            float d = at({q.x, q.y + drop}) - stroke - rim;
            // Half opaque under the letters, fading to nothing 0.35 * drop beyond the outline.
            float t = eng::clamp01(1 - std::max(d, 0.0f) / (0.35f * drop));
            return style.outline.withAlpha(0.5f * t);
        });
    p.fill([&](Vec2 q) { return at(q) - stroke - rim; }, style.outline);
    // The gradient spans the visible strokes, which reach kStroke past the cap line and the
    // baseline.
    const float top = originY + ppe * (1 + kStroke), foot = originY - ppe * kStroke;
    p.fill([&](Vec2 q) { return at(q) - stroke; },
           [&](Vec2 q) {
               eng::Color c = verticalGradient(q.y, foot, top, style.bottom, style.top);
               // A lighter band near the top of each stroke row, as if lit from above.
               float shine =
                   eng::clamp01((q.y - (foot + (top - foot) * 0.62f)) / ((top - foot) * 0.18f));
               // The white begins at 62% of the height and is full at 80%, at most a 0.28 mix. The
               // last factor takes it away over the top 6 layout pixels; multiplying by k keeps
               // that band equally wide at any scale.
               return eng::lerp(c, eng::Color::white(),
                                0.28f * shine * (1 - eng::clamp01((q.y - top + 6 * k) / (6 * k))));
           });
}

}  // namespace hoop::art
