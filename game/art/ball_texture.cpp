/*
 * Paints a ball's surface as a longitude-latitude texture. paintBallTexture turns each pixel into
 * a unit direction and calls ballColor, which picks a pattern function by the look's pattern.
 * Patterns mostly sample noise at the 3D direction instead of at uv, so they neither pinch at the
 * poles nor break at the wrap line. Most of them finish with withSeams, which draws the lines
 * where seamDistance is near zero. sphereUV is the inverse mapping, and it has to agree with the
 * painter's.
 */
#include "game/art/ball_texture.hpp"

#include <cmath>
#include <vector>

#include "game/art/noise.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Vec3;

// Measured on a ball of radius 1, so a line is about 4% of the radius wide before its soft edge.
constexpr float kSeamHalfWidth = 0.022f;
constexpr float kSeamSoft = 0.018f;

// The floor keeps the result continuous in direction for negative input, which matters because
// components of a direction go down to -1.
float fract(float v) {
    return v - std::floor(v);
}

// The curved seam: a saddle-shaped loop around the +-x axis that dips toward the poles.
float curvedSeam(Vec3 d) {
    // Zero on the seam, positive in the two caps around +x and -x, and negative between them: (1,
    // 0, 0) gives 0.38 and (0, 0, 1) gives -0.84. retro relies on this sign.
    return std::fabs(d.x) - (0.62f + 0.22f * (d.z * d.z - d.y * d.y));
}

// Leather pebbling: a brightness grain about one texel across (a lattice hash; smooth
// noise at this scale would cost the most of the whole texture and look the same).
float pebble(Vec3 d, std::uint32_t seed) {
    // floor, not a plain cast: a cast rounds toward zero and would make the cells around zero
    // twice as wide.
    return unitHash(static_cast<int>(std::floor(d.x * 90)), static_cast<int>(std::floor(d.y * 90)),
                    static_cast<int>(std::floor(d.z * 90)), seed);
}

// Seam lines over a surface colour, with a slight groove shadow beside each line.
Color withSeams(Color surface, Color seam, Vec3 d) {
    // The groove is 2.2 times as wide as the seam and darkens by up to 18%. The seam is blended
    // over it, which leaves the shadow visible on both sides.
    float s = seamDistance(d);
    float groove = 1 - 0.18f * line(s, kSeamHalfWidth * 2.2f, kSeamSoft);
    return mix(shade(surface, groove), seam, line(s, kSeamHalfWidth, kSeamSoft));
}

// The signature is shared by the pattern functions; those that need no texture coordinates leave
// uv unused.
Color classic(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    Color c = shade(l.base, 0.9f + 0.14f * pebble(d, 11));
    return withSeams(c, l.seam, d);
}

// Red, white and blue panels: the loops are red and blue, the rest white.
Color retro(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    Color panel = l.base;
    // A positive value means inside one of the two caps, and the sign of x tells which one.
    if (curvedSeam(d) > 0) panel = d.x > 0 ? l.second : l.third;
    return withSeams(shade(panel, 0.93f + 0.1f * pebble(d, 12)), l.seam, d);
}

// Worn outdoor ball: grime in the grain, scuffed patches.
Color street(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    // The separate noise seeds keep grime, scuffs and grain from lining up. Scuffs are blended
    // after the grime, so they look rubbed through it.
    float grime = smoothstep(0.45f, 0.75f, fbm(d * 3.0f, 3, 13));
    float scuff = smoothstep(0.62f, 0.7f, valueNoise(d * 9.0f, 14));
    Color c = shade(l.base, 0.85f + 0.2f * pebble(d, 15));
    c = mix(c, l.second, 0.55f * grime);
    c = mix(c, shade(l.base, 1.25f), 0.35f * scuff);
    return withSeams(c, l.seam, d);
}

Color checker(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    // Eight by four squares, 45 degrees on a side. The count around the ball must stay even, or
    // two squares of the same colour would meet at the wrap line.
    int cx = static_cast<int>(std::floor(uv.x * 8));
    int cy = static_cast<int>(std::floor(uv.y * 4));
    Color c = ((cx + cy) & 1) ? l.second : l.base;
    return withSeams(shade(c, 0.95f + 0.07f * pebble(d, 16)), l.seam, d);
}

Color camo(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    // Noise used to displace the position of the next noise lookup, which bends the blotches into
    // irregular shapes.
    Vec3 warp{fbm(d * 2.0f, 2, 17), fbm(d * 2.0f + Vec3{5, 1, 3}, 2, 18), 0};
    float n = fbm(d * 2.6f + warp * 1.5f, 3, 19);
    Color c = l.base;
    // Tested from the highest threshold down, so each colour takes one band: 0.58 gives the third
    // colour, and 0.46 or less leaves the base.
    if (n > 0.62f)
        c = l.seam;  // the darkest blotches share the seam colour
    else if (n > 0.54f)
        c = l.third;
    else if (n > 0.46f)
        c = l.second;
    return withSeams(shade(c, 0.92f + 0.1f * pebble(d, 20)), l.seam, d);
}

// Brown leather, crackled with age, with stitched seams.
Color vintage(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    float age = fbm(d * 4.0f, 3, 21);
    Cell crack = cells(d * 7.0f, 22);
    Color c = shade(l.base, 0.8f + 0.35f * age);
    // f2 - f1 shrinks to zero where the two nearest cell points are equally far away, so the line
    // follows the borders between cells.
    c = mix(c, l.second, 0.45f * line(crack.f2 - crack.f1, 0.02f, 0.03f));
    float s = seamDistance(d);
    // Cuts the seam into dashes along a diagonal, 55% thread and 45% gap.
    float stitch = fract((d.x + d.y + d.z) * 34.0f) < 0.55f ? 1.0f : 0.0f;
    // The shadow is unbroken and wider than the thread, so the dark groove shows in the gaps. That
    // is why this pattern draws its own seams instead of calling withSeams.
    c = shade(c, 1 - 0.35f * line(s, kSeamHalfWidth * 1.8f, kSeamSoft));
    return mix(c, l.seam, stitch * line(s, kSeamHalfWidth * 0.8f, kSeamSoft));
}

Color tiger(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    // About five stripes from pole to pole (32 / 6.28), bent by the noise and tilted by x.
    float bands = std::sin(d.y * 16.0f + 4.0f * fbm(d * 2.2f, 3, 23) + d.x * 2.0f);
    float taper = fbm(d * 5.0f, 2, 24);
    // Scaling by 0.6 to 1.2 before the threshold varies the stripe width; where the noise is low a
    // stripe thins out almost to nothing.
    float stripe = smoothstep(0.55f, 0.7f, bands * (0.6f + 0.6f * taper));
    // Brings in the paler third colour toward the poles, starting at a height of 0.6.
    Color c = mix(l.base, l.third, 0.25f * smoothstep(0.6f, 0.95f, std::fabs(d.y)));
    c = mix(shade(c, 0.92f + 0.1f * pebble(d, 25)), l.second, stripe);
    return withSeams(c, l.seam, d);
}

// A beach ball: six coloured gores around the poles, white caps.
Color beach(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    // Half a gore turned, so the wrap line of the texture runs down the middle of one.
    int gore = static_cast<int>(std::floor(uv.x * 6 + 0.5f)) % 6;
    // The seam colour serves as the third gore colour here, since this ball has no seam lines. The
    // remainder above maps the last half gore back to the first: uv.x of 0.95 and 0.05 both give
    // 0.
    const Color gores[6] = {l.second, l.base, l.third, l.base, l.seam, l.base};
    Color c = gores[gore];
    if (std::fabs(d.y) > 0.9f) c = l.base;
    // Gores change where this fraction is 0.5, so the value is the longitude angle to the nearest
    // border.
    float edge = std::fabs(fract(uv.x * 6) - 0.5f) * 6.2832f / 6.0f;
    // The root is the radius of the latitude circle; multiplying by it turns the angle into a
    // length, which keeps the line equally wide toward the poles.
    c = shade(c, 1 - 0.25f * line(edge * std::sqrt(1 - d.y * d.y), 0.004f, 0.006f));
    return shade(c, 0.97f + 0.04f * pebble(d, 26));
}

Color rainbow(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    // One turn of hue per turn of longitude, so the colours meet at the wrap line. The noise makes
    // the bands wavy.
    Color c = hsv(uv.x + 0.06f * fbm(d * 2.0f, 3, 27), 0.72f, 0.95f);
    return withSeams(shade(c, 0.92f + 0.1f * pebble(d, 28)), l.seam, d);
}

Color ocean(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    float depth = fbm(d * 2.5f, 3, 29);
    // Adding the height shifts the mix toward the second colour on the upper half.
    Color c = mix(l.base, l.second, smoothstep(0.3f, 0.75f, depth + 0.3f * d.y));
    // The sine completes exactly five turns around the ball. A fractional number would leave a
    // step in the waves at the wrap line.
    float wave = fract(uv.y * 9.0f + 0.08f * std::sin(uv.x * 6.2832f * 5.0f) + 0.6f * depth);
    c = mix(c, l.third, 0.8f * line(wave - 0.5f, 0.03f, 0.05f));
    // The seam is darkened because this look uses the same colour for seam and base.
    return withSeams(c, shade(l.seam, 0.7f), d);
}

Color sakura(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    Color c = shade(l.base, 0.92f + 0.12f * fbm(d * 3.0f, 3, 30));
    Cell blossom = cells(d * 4.5f, 31);
    // Tests two bits of the cell's id, so the choice is the same across a whole cell.
    bool hasFlower = (blossom.id & 3U) != 0;
    if (hasFlower) {
        // A round blossom around three cell points out of four, with a deeper heart.
        float petal = 1 - smoothstep(0.26f, 0.32f, blossom.f1);
        float heart = 1 - smoothstep(0.06f, 0.09f, blossom.f1);
        c = mix(c, l.second, petal);
        c = mix(c, l.third, heart);
    }
    return withSeams(c, l.seam, d);
}

Color marble(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    // Veins lie where the sine crosses zero, and the strong noise term bends those crossings.
    float veins = std::fabs(std::sin((d.x + 0.6f * d.y) * 4.0f + 6.0f * fbm(d * 1.6f, 4, 32)));
    Color c = shade(l.base, 0.94f + 0.08f * fbm(d * 6.0f, 2, 33));
    // Two passes over the same value: a faint wide one, then a darker narrow core.
    c = mix(c, l.second, 0.35f * (1 - smoothstep(0.0f, 0.35f, veins)));
    c = mix(c, shade(l.second, 0.8f), 0.6f * (1 - smoothstep(0.0f, 0.08f, veins)));
    return withSeams(c, l.seam, d);
}

Color ice(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    Color c = mix(l.second, l.base, smoothstep(0.25f, 0.7f, fbm(d * 2.8f, 3, 34)));
    Cell frost = cells(d * 5.0f, 35);
    c = mix(c, l.third, 0.75f * line(frost.f2 - frost.f1, 0.012f, 0.02f));
    float sparkle =
        unitHash(static_cast<int>(std::floor(d.x * 70)), static_cast<int>(std::floor(d.y * 70)),
                 static_cast<int>(std::floor(d.z * 70)), 36);
    // About 1.5% of the small cells are replaced outright by the third colour, before the seams so
    // that those stay unbroken.
    if (sparkle > 0.985f) c = l.third;
    return withSeams(c, l.seam, d);
}

Color glowBall(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    Color c = mix(shade(l.base, 0.8f), l.base, fbm(d * 3.0f, 3, 37));
    return withSeams(shade(c, 0.95f + 0.08f * pebble(d, 38)), l.seam, d);
}

// Near-black with glowing seams: pink great circles, cyan loops, each with a halo.
Color neon(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    Color c = shade(l.base, 0.9f + 0.2f * pebble(d, 39));
    // The two parts of seamDistance, kept apart so that each can have its own colour.
    float great = std::fmin(std::fabs(d.x), std::fabs(d.y));
    float loop = std::fabs(curvedSeam(d));
    // With a zero half width the line is all soft edge, which makes it a halo. Both halos come
    // before the bright cores so that neither dulls a core.
    c = mix(c, l.second, 0.35f * line(great, 0.0f, 0.09f));
    c = mix(c, l.third, 0.35f * line(loop, 0.0f, 0.09f));
    c = mix(c, mix(l.second, Color::white(), 0.3f), line(great, kSeamHalfWidth, kSeamSoft));
    c = mix(c, mix(l.third, Color::white(), 0.3f), line(loop, kSeamHalfWidth, kSeamSoft));
    return c;
}

// Black rock split by glowing cracks.
Color lava(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    Cell rock = cells(d * 4.0f, 40);
    float crack = 1 - smoothstep(0.0f, 0.16f, rock.f2 - rock.f1);
    Color stone = shade(mix(l.base, shade(l.base, 2.2f), fbm(d * 6.0f, 3, 41)), 1.0f);
    // Squaring keeps the hotter colour near the middle of a crack: at 0.5 it takes up just a
    // quarter of the mix.
    Color fire = mix(l.second, l.third, crack * crack);
    return withSeams(mix(stone, fire, crack), shade(l.seam, 0.5f), d);
}

Color galaxy(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    // One noise shifts the x position of another, which stretches the clouds into wisps.
    float cloud = fbm(d * 2.4f + Vec3{fbm(d * 1.5f, 2, 42) * 2, 0, 0}, 4, 43);
    Color c = mix(l.base, l.second, smoothstep(0.35f, 0.65f, cloud));
    c = mix(c, l.third, 0.7f * smoothstep(0.6f, 0.8f, cloud));
    int gx = static_cast<int>(std::floor(d.x * 80)), gy = static_cast<int>(std::floor(d.y * 80)),
        gz = static_cast<int>(std::floor(d.z * 80));
    float star = unitHash(gx, gy, gz, 44);
    // Strength grows from 0.5 at the threshold to 1 for the highest hash, so stars differ in
    // brightness.
    if (star > 0.975f) c = mix(c, l.seam, 0.5f + 20.0f * (star - 0.975f));
    // Seams are thinner and partly mixed with the base, so they stay fainter than the stars.
    Color seam = mix(l.base, l.seam, 0.55f);
    return mix(c, seam, line(seamDistance(d), kSeamHalfWidth * 0.7f, kSeamSoft));
}

// A polished reflection: bright sky above a horizon line, dark ground below.
Color chrome(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    float swirl = 0.15f * (fbm(d * 2.0f, 3, 45) - 0.5f);
    // Moves the horizon by at most 0.075 up or down so that it is not a perfect circle.
    float y = d.y + swirl;
    Color c = y > 0 ? mix(mix(l.base, Color::white(), 0.4f), l.base, smoothstep(0.0f, 0.8f, y))
                    : mix(l.second, l.third, smoothstep(0.0f, 0.6f, -y));
    c = mix(c, Color::white(), line(y, 0.01f, 0.05f));
    return withSeams(c, l.seam, d);
}

// Brushed gold: fine streaks along the latitude.
Color gold(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    // Sampling y 15 times as densely as x and z flattens the noise into thin streaks.
    float brush = valueNoise(Vec3{d.x * 6, d.y * 90, d.z * 6}, 46);
    Color c = mix(shade(l.base, 0.82f), mix(l.base, Color::white(), 0.25f), brush);
    return withSeams(c, l.seam, d);
}

// Cut gem: flat facets of differing brightness with light edges.
Color ruby(const BallLook& l, Vec3 d, [[maybe_unused]] eng::Vec2 uv) {
    Cell facet = cells(d * 4.5f, 47);
    // The top byte of the id gives a facet one brightness from 0.55 to 1.2. Above 0.9 the lighter
    // colour is mixed in as well, up to 0.225.
    float bright = 0.55f + 0.65f * static_cast<float>(facet.id >> 24) / 255.0f;
    Color c = mix(shade(l.base, bright), l.second, 0.25f * std::fmax(0.0f, bright - 0.9f) * 3);
    c = mix(c, l.third, 0.6f * line(facet.f2 - facet.f1, 0.01f, 0.02f));
    return withSeams(c, l.seam, d);
}

}  // namespace

// Takes a unit direction; +z gives u = 0, +x gives 0.25, and straight up gives v = 1. atan2
// returns negative angles for negative x, hence the added turn, and the clamp stops a rounding
// error past 1 from making asin return NaN.
eng::Vec2 sphereUV(Vec3 d) {
    float lon = std::atan2(d.x, d.z);
    if (lon < 0) lon += 2 * eng::kPi;
    float lat = std::asin(eng::clampf(d.y, -1.0f, 1.0f));
    return {lon / (2 * eng::kPi), lat / eng::kPi + 0.5f};
}

// The smallest of three distances: to the great circles x = 0 and y = 0, which cross at +z and -z,
// and to the curved loops. It is a measure in coordinate units, not an exact arc length, which is
// close enough near a line.
float seamDistance(Vec3 d) {
    float great = std::fmin(std::fabs(d.x), std::fabs(d.y));
    return std::fmin(great, std::fabs(curvedSeam(d)));
}

// `d` must be a unit vector and `uv` must belong to the same point, since some patterns use both.
Color ballColor(const BallLook& look, Vec3 d, eng::Vec2 uv) {
    switch (look.pattern) {
        case BallPattern::Classic:
            return classic(look, d, uv);
        case BallPattern::Retro:
            return retro(look, d, uv);
        case BallPattern::Street:
            return street(look, d, uv);
        case BallPattern::Checker:
            return checker(look, d, uv);
        case BallPattern::Camo:
            return camo(look, d, uv);
        case BallPattern::Vintage:
            return vintage(look, d, uv);
        case BallPattern::Tiger:
            return tiger(look, d, uv);
        case BallPattern::Beach:
            return beach(look, d, uv);
        case BallPattern::Rainbow:
            return rainbow(look, d, uv);
        case BallPattern::Ocean:
            return ocean(look, d, uv);
        case BallPattern::Sakura:
            return sakura(look, d, uv);
        case BallPattern::Marble:
            return marble(look, d, uv);
        case BallPattern::Ice:
            return ice(look, d, uv);
        case BallPattern::Glow:
            return glowBall(look, d, uv);
        case BallPattern::Neon:
            return neon(look, d, uv);
        case BallPattern::Lava:
            return lava(look, d, uv);
        case BallPattern::Galaxy:
            return galaxy(look, d, uv);
        case BallPattern::Chrome:
            return chrome(look, d, uv);
        case BallPattern::Gold:
            return gold(look, d, uv);
        case BallPattern::Ruby:
            return ruby(look, d, uv);
    }
    // Reached only for a pattern value that has no case above.
    return look.base;
}

std::shared_ptr<eng::Texture> paintBallTexture(const BallLook& look, int width, int height) {
    auto texture = eng::Texture::create(width, height);
    texture->name = look.name;
    // Lets filtering at one side edge blend with the opposite side, as the two touch on the ball.
    texture->wrap = eng::WrapMode::Repeat;  // around the longitude
    const int w = texture->width(), h = texture->height();
    // The sines and cosines of every column's longitude, once (they dominate otherwise).
    std::vector<float> lonSin(static_cast<size_t>(w)), lonCos(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        // Column centres, matching `u` below; the tables and `u` must use the same formula.
        float lon = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2 * eng::kPi;
        lonSin[static_cast<size_t>(x)] = std::sin(lon);
        lonCos[static_cast<size_t>(x)] = std::cos(lon);
    }
    auto& pixels = texture->mutablePixels();
    for (int y = 0; y < h; ++y) {
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        // From -90 to +90 degrees, row 0 being next to the south pole. With four rows the first is
        // at v = 0.125, which is -67.5 degrees.
        float lat = (v - 0.5f) * eng::kPi;
        float latCos = std::cos(lat), latSin = std::sin(lat);
        for (int x = 0; x < w; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            // Sine on x and cosine on z is what sphereUV undoes with atan2(x, z); change one and
            // the pattern lands rotated or mirrored on whatever looks it up through the other.
            Vec3 d{latCos * lonSin[static_cast<size_t>(x)], latSin,
                   latCos * lonCos[static_cast<size_t>(x)]};
            Color c = ballColor(look, d, eng::Vec2{u, v});
            c.a = 1;
            pixels[static_cast<size_t>(y * w + x)] = eng::toRgba8(c);
        }
    }
    texture->markChanged();
    return texture;
}

}  // namespace hoop::art
