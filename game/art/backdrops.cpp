/*
 * Paints a backdrop pixel by pixel and hands it out as a texture or as a sprite over a cached
 * texture. paintBackdrop gathers the look, the picture's proportions, the pixel size and a seed
 * into one Canvas, then asks paint for the colour at the centre of each pixel. paint picks a scene
 * function from the look; a scene keeps no state between pixels, so its result depends on the
 * canvas and the position alone. Scenes start from a sky and blend or overwrite nearer things on
 * top, which makes the order of their statements the depth order.
 */
#include "game/art/backdrops.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/art/noise.hpp"
#include "game/art/paint_cache.hpp"
#include "game/art/palette.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Vec2;

// Everything is painted in picture units: x in 0..1 across, y in 0..aspect up (so
// circles stay round), with `px` the size of one pixel in those units.
struct Canvas {
    // Held by reference, so a Canvas must not outlive the look; paintBackdrop keeps one just for
    // the length of its loops.
    const CourtLook& look;
    // At the default 512 x 1024 this is 2, so y runs from 0 to 2.
    float aspect;  // height / width
    // 1/512 at the default width; edges softened by a pixel or two are measured with it.
    float px;
    // Derived from the backdrop's name. Scenes add different small offsets to it so that their
    // noise and hash patterns do not coincide.
    std::uint32_t seed;
};

float fract(float v) {
    return v - std::floor(v);
}
// The weights add up to 1, so white gives 1 and black 0; city compares the result with a fixed
// threshold.
float luminance(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Stays at the horizon colour up to horizonY and reaches the sky colour at the top edge. The
// square root brings the sky in early: a quarter of the way through the blend already gives half
// sky.
Color gradient(const Canvas& c, float y, float horizonY) {
    float t = smoothstep(horizonY, c.aspect, y);
    return mix(c.look.horizon, c.look.sky, std::sqrt(t));
}

// A soft disc with a halo.
Color disc(Color under, Color light, Vec2 p, Vec2 centre, float radius, float px) {
    // Inside the disc fmax holds the distance at zero, so the halo stays at its peak of 0.35;
    // outside it fades by a factor e every 0.9 radii. The body is blended last, over the halo,
    // with an edge two pixels wide.
    float d = (p - centre).length();
    float body = 1 - smoothstep(radius - px, radius + px, d);
    float halo = 0.35f * std::exp(-std::fmax(0.0f, d - radius) / (radius * 0.9f));
    return mix(mix(under, light, halo), light, body);
}

// Pixels are grouped in 3 x 3 blocks that share one hash, so a star is a small square rather than
// a lone pixel. `density` is the share of blocks that carry a star, and the part of the hash above
// the cut sets the brightness: with 0.02, a hash of 0.99 lies halfway and gives 0.7.
Color stars(Color sky, Vec2 p, const Canvas& c, float density) {
    int gx = static_cast<int>(p.x / (c.px * 3)), gy = static_cast<int>(p.y / (c.px * 3));
    float h = unitHash(gx, gy, 0, c.seed + 5);
    if (h > 1 - density)
        return mix(sky, palette::kStarWhite, 0.4f + 0.6f * (h - (1 - density)) / density);
    return sky;
}

// ---- scenes

Color arena(const Canvas& c, Vec2 p) {
    Color col = gradient(c, p.y, 0.45f);
    // A ring of lights hanging from the roof.
    float lightsY = c.aspect * 0.86f;
    // Repeats six times across the width with zero in the middle of each sixth. Dividing by 6
    // below returns to picture units, without which the lamps would be stretched sideways.
    float slot = fract(p.x * 6.0f) - 0.5f;
    float d = Vec2{slot / 6.0f, p.y - lightsY}.length();
    col = mix(col, c.look.accent, 0.9f * (1 - smoothstep(0.012f, 0.02f, d)));
    // A second, wider and weaker blend around the same point gives the lamp its glow.
    col = mix(col, c.look.accent, 0.25f * std::exp(-d / 0.05f));
    // Tiers of spectators, a railing between tiers.
    float standsTop = c.aspect * 0.62f, standsBottom = c.aspect * 0.16f;
    if (p.y < standsTop && p.y > standsBottom) {
        // 0 at the foot of the stands and 1 at the top; it sets both the brightness (0.35 up to
        // 0.75) and the spacing of the railings.
        float tier = (p.y - standsBottom) / (standsTop - standsBottom);
        float dim = 0.35f + 0.4f * tier;
        // The crowd is a grid of cells, one seat each. `local` has its origin in the middle of the
        // cell's width and 35% up, where the head is centred; the body fills the part more than
        // 0.05 below that.
        int cx = static_cast<int>(p.x / 0.022f), cy = static_cast<int>(p.y / 0.026f);
        Vec2 local{fract(p.x / 0.022f) - 0.5f, fract(p.y / 0.026f) - 0.35f};
        // One hash per cell serves two choices: the low byte picks the shirt's hue and the bits
        // above it decide whether the seat is taken.
        std::uint32_t h = hash3(cx, cy, 0, c.seed);
        Color shirt = hsv(static_cast<float>(h & 0xff) / 255.0f, 0.45f, 0.75f);
        Color seat = shade(c.look.horizon, 0.45f);
        float head = 1 - smoothstep(0.26f, 0.34f, local.length());
        float body = (local.y < -0.05f && std::fabs(local.x) < 0.38f) ? 1.0f : 0.0f;
        Color person = mix(shirt, Color::hex(0xD9A07A), head);
        // The factor is zero for about one cell in seven, which leaves the bare seat colour there.
        col = mix(seat, person, std::fmax(head, body) * ((h >> 8) % 7 != 0 ? 1.0f : 0.0f));
        col = shade(col, dim);
        // Five railings, each the lowest 4% of its fifth of the stands. It is set after the
        // dimming so that they share one brightness at every height.
        if (fract(tier * 5.0f) < 0.04f) col = shade(c.look.horizon, 0.3f);
    } else if (p.y <= standsBottom) {
        // Advertising boards along the court side, with a lit strip.
        col = shade(c.look.horizon, 0.35f);
        // With an aspect of 2 the stands end at 0.32, so the strip is centred at 0.224 and is
        // 0.024 high.
        if (std::fabs(p.y - standsBottom * 0.7f) < 0.012f) col = mix(col, c.look.accent, 0.8f);
    }
    return col;
}

Color city(const Canvas& c, Vec2 p) {
    float horizonY = c.aspect * 0.3f;
    Color col = gradient(c, p.y, horizonY);
    // A sky darker than this counts as night: it adds stars and raises the share of lit windows
    // from 15% to 45%.
    bool dark = luminance(c.look.sky) < 0.2f;
    // Before the disc, so that the disc and its halo cover the stars behind them.
    if (dark) col = stars(col, p, c, 0.015f);
    col = disc(col, mix(c.look.accent, Color::white(), 0.5f), p, Vec2{0.72f, c.aspect * 0.78f},
               0.06f, c.px);
    // Two rows of buildings: the near row first, the taller, hazier far row behind it.
    for (int layer = 0; layer < 2; ++layer) {
        float unit = layer == 0 ? 0.09f : 0.06f;
        // The far row is shifted by half a slab. The slab number, not the pixel, goes into the
        // hash, so a whole building shares one height.
        int slab = static_cast<int>(std::floor(p.x / unit + (layer ? 0.5f : 0.0f)));
        std::uint32_t h = hash3(slab, layer, 0, c.seed + 7);
        // With an aspect of 2 the horizon is at 0.6, near roofs fall between 0.75 and 1.05, and
        // far roofs between 0.9 and 1.3.
        float top = horizonY + (layer == 0 ? 0.15f : 0.3f) +
                    (layer == 0 ? 0.3f : 0.4f) * static_cast<float>(h & 0xff) / 255.0f;
        if (p.y < top) {
            Color wall = shade(mix(c.look.sky, c.look.horizon, 0.5f), layer == 0 ? 0.55f : 0.35f);
            float wx = fract(p.x / 0.016f), wy = fract(p.y / 0.022f);
            // The window grid belongs to the picture, not to the building, so a building's edge
            // may cut through a window. The last 0.01 under the roof stays plain wall.
            bool window = wx > 0.3f && wx < 0.75f && wy > 0.3f && wy < 0.75f && p.y < top - 0.01f;
            int wi = static_cast<int>(p.x / 0.016f), wj = static_cast<int>(p.y / 0.022f);
            // Hashing the grid cell keeps a whole window lit or dark, and including the layer lets
            // the two rows differ.
            bool lit = unitHash(wi, wj, layer, c.seed + 8) < (dark ? 0.45f : 0.15f);
            col = window ? (lit ? c.look.accent : shade(wall, 0.7f)) : wall;
            // The near row is tested first, so stopping here is what keeps the far row from
            // painting over it.
            break;
        }
    }
    // Painted last, because the buildings have no lower limit of their own and would otherwise run
    // down to the bottom edge.
    if (p.y < horizonY) col = shade(c.look.horizon, 0.25f);
    return col;
}

Color beach(const Canvas& c, Vec2 p) {
    // With an aspect of 2 the sea lies between 0.52 and 0.8.
    float seaTop = c.aspect * 0.4f, sandTop = c.aspect * 0.26f;
    Color col = gradient(c, p.y, seaTop);
    col = disc(col, mix(c.look.accent, palette::kSunsetGold, 0.4f), p, Vec2{0.3f, c.aspect * 0.62f},
               0.08f, c.px);
    // The noise is sampled more densely in y than in x, which makes the clouds wider than they are
    // high. The next statement fades them in with height, so none touch the sea line.
    float cloud = smoothstep(0.55f, 0.75f, fbm(Vec2{p.x * 4, p.y * 10}, 3, c.seed + 9));
    col =
        mix(col, Color::white(), 0.6f * cloud * smoothstep(c.aspect * 0.5f, c.aspect * 0.65f, p.y));
    if (p.y < seaTop) {
        // 0 at the far edge of the sea, 1 at the sand. The colour below is built afresh, which
        // drops the sky and disc painted at this pixel.
        float depth = (seaTop - p.y) / (seaTop - sandTop);
        col = mix(c.look.horizon, shade(c.look.horizon, 0.7f), depth);
        // Ninety rows of glints per unit of height, bent by the sine. The line is drawn where the
        // fraction is 0.5, away from its jump from 1 back to 0.
        float glint = fract(p.y * 90 + 0.3f * std::sin(p.x * 40));
        col = mix(col, c.look.accent, 0.35f * line(glint - 0.5f, 0.03f, 0.05f));
    }
    // The sine moves the waterline up and down by 0.01. Sand comes after the sea so that it covers
    // the water where the two overlap.
    if (p.y < sandTop + 0.01f * std::sin(p.x * 20)) {
        col =
            shade(palette::kSand, 0.9f + 0.1f * unitHash(static_cast<int>(p.x / c.px),
                                                         static_cast<int>(p.y / c.px), 0, c.seed));
        // Foam fills the band from 0.03 under the nominal sand line up to the wavy edge.
        if (p.y > sandTop - 0.03f) col = mix(col, palette::kFoamWhite, 0.6f);
    }
    return col;
}

Color space(const Canvas& c, Vec2 p) {
    Color col = c.look.sky;
    // One noise value drives both tints: the horizon colour starts at 0.5 and the accent at 0.65,
    // so the accent appears in the cores of the clouds.
    float n = fbm(Vec2{p.x * 3, p.y * 3}, 4, c.seed + 10);
    col = mix(col, c.look.horizon, 0.8f * smoothstep(0.5f, 0.8f, n));
    col = mix(col, c.look.accent, 0.5f * smoothstep(0.65f, 0.85f, n));
    col = stars(col, p, c, 0.02f);
    // A planet, lit from the upper left, with a ring of bands.
    Vec2 centre{0.7f, c.aspect * 0.3f};
    float r = 0.2f;
    // Position in planet radii from its centre, so the planet is where the squared length is below
    // 1; that test also keeps the square root below from going negative.
    Vec2 q = (p - centre) / r;
    float d2 = q.x * q.x + q.y * q.y;
    if (d2 < 1) {
        // The root is the sphere's height toward the viewer, which completes a surface normal. It
        // is multiplied with a light direction of (-0.5, 0.6, 0.6), plus a base of 0.3: the middle
        // of the planet gets 0.3 + 0.8 * 0.6 = 0.78.
        float lit =
            eng::clamp01(0.3f + 0.8f * (-q.x * 0.5f + q.y * 0.6f + std::sqrt(1 - d2) * 0.6f));
        float bands =
            0.85f + 0.15f * std::sin(q.y * 14 + 2 * fbm(Vec2{q.x * 2, q.y * 6}, 2, c.seed));
        Color body = mix(c.look.horizon, c.look.accent, 0.5f);
        // Fades the rim over two pixels; dividing by r converts them to planet radii.
        float edge = 1 - smoothstep(1 - 2 * c.px / r, 1.0f, std::sqrt(d2));
        col = mix(col, shade(body, lit * bands), edge);
    }
    return col;
}

// One row of pines: the height of the tree line at x.
float pineLine(float x, float base, float height, float spacing, std::uint32_t seed) {
    int i = static_cast<int>(std::floor(x / spacing));
    float best = 0;
    // A pine reaches 0.75 spacings to either side of its centre, so it overlaps its neighbours'
    // cells. Looking at the pixel's own cell alone would cut the trees off at cell borders.
    for (int k = i - 1; k <= i + 1; ++k) {
        std::uint32_t h = hash3(k, 0, 0, seed);
        float cx = (static_cast<float>(k) + 0.5f) * spacing;
        // Between 60% and 100% of `height`. The hash takes the pine's number, so every column that
        // considers this pine sees the same size.
        float hgt = height * (0.6f + 0.4f * static_cast<float>(h & 0xff) / 255.0f);
        float half = spacing * 0.75f;
        float tooth = hgt * (1 - std::fabs(x - cx) / half);
        // Starting from zero, this ignores pines that do not reach x, whose tooth is negative, and
        // the line never dips below `base`.
        best = std::fmax(best, tooth);
    }
    return base + best;
}

Color forest(const Canvas& c, Vec2 p) {
    Color col = gradient(c, p.y, c.aspect * 0.35f);
    col = disc(col, mix(c.look.accent, Color::white(), 0.3f), p, Vec2{0.25f, c.aspect * 0.72f},
               0.07f, c.px);
    // From the farthest row to the nearest. With an aspect of 2 the bases are 0.84, 0.64 and 0.44,
    // and there is no break: a nearer row overwrites the one behind.
    for (int layer = 0; layer < 3; ++layer) {
        float base = c.aspect * (0.42f - 0.1f * static_cast<float>(layer));
        float spacing = 0.07f + 0.03f * static_cast<float>(layer);
        if (p.y < pineLine(p.x, base, 0.18f + 0.06f * static_cast<float>(layer), spacing,
                           c.seed + 11 + static_cast<std::uint32_t>(layer))) {
            // The share of sky colour drops from 0.55 to 0.3 to 0.05 as rows come closer; the
            // accent tint drops from 0.12 to 0.
            float haze = 0.55f - 0.25f * static_cast<float>(layer);
            col = mix(shade(c.look.horizon, 0.8f + 0.1f * static_cast<float>(layer)), c.look.sky,
                      haze);
            col = mix(col, c.look.accent, 0.12f * (2 - static_cast<float>(layer)) / 2);
        }
    }
    return col;
}

Color volcano(const Canvas& c, Vec2 p) {
    Color col = gradient(c, p.y, c.aspect * 0.3f);
    // Adding y to the x coordinate slants the smoke.
    float smoke = fbm(Vec2{p.x * 3 + p.y, p.y * 4}, 4, c.seed + 12);
    col = mix(col, shade(c.look.horizon, 1.3f),
              0.5f * smoothstep(0.5f, 0.8f, smoke) * smoothstep(0.5f, 0.9f, p.y / c.aspect));
    float peak = c.aspect * 0.58f, crater = 0.06f;
    // Flat for 0.06 on either side of the middle, then falling 1.3 units per unit across. With an
    // aspect of 2 the peak is 1.16, and at x = 0.2 the slope is at 1.16 - 1.3 * 0.24 = 0.848.
    float cone = peak - 1.3f * std::fmax(0.0f, std::fabs(p.x - 0.5f) - crater);
    if (p.y < cone) {
        col = shade(c.look.horizon, 0.45f + 0.15f * fbm(Vec2{p.x * 8, p.y * 8}, 2, c.seed));
        // Lava streams winding down from the crater.
        for (int s = 0; s < 3; ++s) {
            // s - 1 is -1, 0 and 1: the streams start 0.05 apart and spread further the lower they
            // get, while `w` widens them.
            float off = (static_cast<float>(s) - 1) * 0.05f;
            float spread = (peak - p.y) * (static_cast<float>(s) - 1) * 0.5f;
            float x = 0.5f + off + spread + 0.02f * std::sin(p.y * 30 + static_cast<float>(s) * 2);
            float w = 0.006f + 0.01f * (peak - p.y);
            col = mix(col, c.look.accent, line(p.x - x, w, 0.01f));
        }
    }
    // Added after the cone so that it lights both the crater and the sky above. Scaling y by 0.7
    // makes the glow taller than wide.
    float glow = std::exp(-Vec2{p.x - 0.5f, (p.y - peak) * 0.7f}.length() / 0.08f);
    col = mix(col, c.look.accent, 0.7f * glow);
    return col;
}

Color mountains(const Canvas& c, Vec2 p) {
    Color col = gradient(c, p.y, c.aspect * 0.35f);
    for (int layer = 0; layer < 2; ++layer) {
        float f = layer == 0 ? 2.2f : 3.5f;
        // Folding the noise around 0.5 turns its smooth crossings into sharp crests: 0.5 gives 1,
        // while 0 and 1 give 0. The second coordinate is fixed per layer, so this is a height
        // profile along x.
        float ridge =
            1 -
            std::fabs(2 * fbm(Vec2{p.x * f, static_cast<float>(layer) * 7}, 4, c.seed + 13) - 1);
        float top = c.aspect * (layer == 0 ? 0.38f : 0.26f) + (layer == 0 ? 0.35f : 0.22f) * ridge;
        if (p.y < top) {
            Color rock = shade(c.look.horizon, layer == 0 ? 0.8f : 0.6f);
            // Snow above a fixed altitude, so only the high peaks carry it.
            float base = c.aspect * (layer == 0 ? 0.38f : 0.26f);
            // Has to stay in step with `top`: the far range rises up to 0.35 above its base and
            // snow starts 0.2 above it, so a ridge value under about 0.57 stays bare.
            float snowLine =
                base + (layer == 0 ? 0.2f : 0.12f) + 0.03f * fbm(Vec2{p.x * 20, 1}, 2, c.seed);
            col = p.y > snowLine ? c.look.accent : rock;
            if (p.y > snowLine && fract(p.x * 37 + p.y * 11) < 0.2f) col = shade(col, 0.9f);
        }
    }
    float mist = smoothstep(c.aspect * 0.3f, c.aspect * 0.18f, p.y);
    return mix(col, c.look.accent, 0.6f * mist);
}

Color synthwave(const Canvas& c, Vec2 p) {
    float horizonY = c.aspect * 0.34f;
    Color col = gradient(c, p.y, horizonY);
    col = stars(col, p, c, 0.008f);
    // A striped sun sitting on the horizon.
    Vec2 centre{0.5f, horizonY + 0.2f};
    float d = (p - centre).length();
    if (d < 0.22f) {
        // 0 at the bottom of the sun and 1 at its top, 0.44 being the diameter.
        float t = (p.y - (centre.y - 0.22f)) / 0.44f;
        // Gaps appear in the lower 55% and narrow upward, from 38% of a stripe at the bottom to 8%
        // where they stop.
        bool gap = t < 0.55f && fract(t * 14) < 0.3f * (1 - t / 0.55f) + 0.08f;
        if (!gap) col = mix(c.look.horizon, c.look.accent, t);
    }
    if (p.y < horizonY) {
        // A floor grid in perspective: lines one world unit apart, vanishing at the centre
        // of the horizon; `below` is the screen distance under the horizon.
        float below = horizonY - p.y + 0.01f;
        // Distance on the floor grows as 1 / below, which gives the perspective: `wz` is 1 at 0.35
        // under the horizon and 2 at half that. The 0.01 added to `below` keeps both divisions
        // finite at the horizon.
        float wx = (p.x - 0.5f) * 3.2f / below;
        float wz = 0.35f / below;
        // Distance to the nearest whole number, so a grid line lies on each integer.
        float across = std::fabs(fract(wx + 0.5f) - 0.5f);
        float along = std::fabs(fract(wz + 0.5f) - 0.5f);
        float fadeOut = smoothstep(0.0f, 0.08f, below);  // too dense to draw near the horizon
        col = shade(c.look.sky, 0.6f);
        col = mix(col, c.look.horizon,
                  fadeOut * std::fmax(line(across, 0.03f, 0.03f), line(along, 0.04f, 0.05f)));
        col = mix(col, c.look.horizon, 0.3f * std::exp(-(horizonY - p.y) / 0.03f));
    }
    return col;
}

Color gym(const Canvas& c, Vec2 p) {
    float bw = 0.094f, bh = 0.036f;
    int row = static_cast<int>(std::floor(p.y / bh));
    // Odd rows move by half a brick to give the usual bond; `col_` and `fx` must use the same
    // shift or the tones would not match the joints.
    float shift = (row & 1) ? 0.5f : 0.0f;
    int col_ = static_cast<int>(std::floor(p.x / bw + shift));
    float fx = fract(p.x / bw + shift), fy = fract(p.y / bh);
    float tone = 0.8f + 0.25f * unitHash(col_, row, 0, c.seed + 14);
    Color col = shade(c.look.sky, tone);
    // The two fractions differ because bricks are wider than high; both come to a joint of roughly
    // 0.0045 units.
    if (fx < 0.05f || fy < 0.12f) col = c.look.horizon;
    // High windows with the daylight behind them.
    float wy0 = c.aspect * 0.72f, wy1 = c.aspect * 0.9f;
    // Three windows across, each taking the middle 70% of its third.
    float wcell = fract(p.x * 3.0f);
    if (p.y > wy0 && p.y < wy1 && wcell > 0.15f && wcell < 0.85f) {
        float mull = std::fmin(std::fabs(fract(wcell * 3) - 0.5f),
                               std::fabs(fract((p.y - wy0) / (wy1 - wy0) * 2) - 0.5f));
        col = mull > 0.46f ? shade(c.look.horizon, 0.4f) : mix(c.look.accent, Color::white(), 0.4f);
    }
    // A painted team stripe and the padding along the floor.
    if (std::fabs(p.y - c.aspect * 0.5f) < 0.025f) col = mix(col, palette::kNavy, 0.85f);
    // Ten pads, each brightening from 0.8 to 0.9 from left to right so that the steps between them
    // show.
    if (p.y < c.aspect * 0.14f) col = shade(palette::kNavy, 0.8f + 0.1f * fract(p.x * 10));
    return col;
}

Color hills(const Canvas& c, Vec2 p) {
    Color col = gradient(c, p.y, c.aspect * 0.35f);
    col = disc(col, mix(palette::kSunsetGold, Color::white(), 0.6f), p,
               Vec2{0.7f, c.aspect * 0.74f}, 0.09f, c.px);
    // Comes before the hills, so they hide the feet of the bow.
    if (c.look.rainbow) {
        float r = (p - Vec2{0.5f, c.aspect * 0.3f}).length();
        float band = (r - 0.5f) / 0.12f;
        // The hue stops at 0.8, short of the full turn that would bring back red at the outer
        // edge.
        if (band > 0 && band < 1) col = mix(col, hsv(band * 0.8f, 0.55f, 1.0f), 0.55f);
    }
    for (int layer = 0; layer < 3; ++layer) {
        float fl = static_cast<float>(layer);
        // The layer number changes the base, the wavelength, the phase and the noise slice, so the
        // three outlines do not run parallel.
        float top = c.aspect * (0.42f - 0.09f * fl) +
                    0.05f * std::sin(p.x * (4 + 2 * fl) + fl * 1.7f) +
                    0.03f * fbm(Vec2{p.x * 3, fl}, 2, c.seed + 15);
        if (p.y < top) col = shade(c.look.accent, 1.1f - 0.15f * fl);
    }
    return col;
}

Color paint(const Canvas& c, Vec2 p) {
    switch (c.look.scene) {
        case BackdropScene::Arena:
            return arena(c, p);
        case BackdropScene::City:
            return city(c, p);
        case BackdropScene::Beach:
            return beach(c, p);
        case BackdropScene::Space:
            return space(c, p);
        case BackdropScene::Forest:
            return forest(c, p);
        case BackdropScene::Volcano:
            return volcano(c, p);
        case BackdropScene::Mountains:
            return mountains(c, p);
        case BackdropScene::Synthwave:
            return synthwave(c, p);
        case BackdropScene::Gym:
            return gym(c, p);
        case BackdropScene::Hills:
            return hills(c, p);
    }
    // Reached only when the scene holds a value with no case above.
    return c.look.sky;
}

// The 32-bit FNV-1a hash: the same name gives the same seed on every run and platform, so a
// backdrop is repainted identically. The name is read up to its terminator and must not be null.
std::uint32_t nameSeed(const char* name) {
    std::uint32_t h = 2166136261U;
    for (const char* s = name; *s; ++s)
        h = (h ^ static_cast<std::uint8_t>(*s)) * 16777619U;
    return h;
}

}  // namespace

std::shared_ptr<eng::Texture> paintBackdrop(const CourtLook& look, int width, int height) {
    auto texture = eng::Texture::create(width, height);
    texture->name = look.backdropName;
    texture->filter = eng::FilterMode::Bilinear;
    // The loops and the row stride use the texture's own size rather than the requested one.
    int w = texture->width(), h = texture->height();
    Canvas canvas{look, static_cast<float>(h) / static_cast<float>(w), 1.0f / static_cast<float>(w),
                  nameSeed(look.backdropName)};
    auto& pixels = texture->mutablePixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel centres, with row 0 at the bottom of the picture.
            Vec2 p{(static_cast<float>(x) + 0.5f) * canvas.px,
                   (static_cast<float>(y) + 0.5f) * canvas.px};
            Color col = paint(canvas, p);
            // Forces the backdrop opaque whatever alpha the blends produced.
            col.a = 1;
            pixels[static_cast<size_t>(y * w + x)] = eng::toRgba8(col);
        }
    texture->markChanged();
    return texture;
}

// The key holds the name and the size but not the colours, so two looks with the same backdrop
// name and size would ask for the same cache entry.
std::shared_ptr<eng::Sprite> makeBackdropSprite(const CourtLook& look, int width, int height) {
    std::string key = std::string("backdrop/") + look.backdropName + "/" + std::to_string(width) +
                      "x" + std::to_string(height);
    // The painting function keeps a pointer to the look, not a copy. The look must therefore still
    // exist whenever that function runs.
    auto sprite = eng::Sprite::fromTexture(lazyCachedTexture(
        key, {width, height, look.backdropName, eng::FilterMode::Bilinear, eng::WrapMode::Clamp},
        [l = &look, width, height] { return paintBackdrop(*l, width, height); }));
    sprite->name = look.backdropName;
    return sprite;
}

}  // namespace hoop::art
