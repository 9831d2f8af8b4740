/*
 * Builds noise by hashing integer lattice points: value noise blends the hashes at a cell's
 * corners, the fractal sums add octaves of it, and the cellular functions measure distances to one
 * hashed point per cell. The 3D versions keep recent cells in per-thread caches, which affect
 * speed but not results. The tiling versions wrap the lattice coordinates before hashing, so
 * opposite edges get equal hashes.
 */
#include "game/art/noise.hpp"

#include <cmath>

namespace hoop::art {

namespace {

inline int floorToInt(float v) {
    int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}
// Has zero slope at 0 and 1, so neighbouring cells meet without a visible crease; 0.25 becomes
// 0.15625.
constexpr float fade(float t) {
    return t * t * (3 - 2 * t);
}

}  // namespace

namespace {

// The painters sample neighbouring pixels in turn, which mostly fall in the same lattice
// cell: remember the last cell's corner values per seed so a repeat costs no hashing.
// A pure memo (thread-local, so painting on two threads stays safe): results are the same.
struct CornerCache {
    struct Slot {
        std::uint32_t seed = 0;
        int x = 0, y = 0, z = 0;
        // Needed because the zeroed key of an unused slot is also a real one: seed 0, cell (0, 0,
        // 0).
        bool valid = false;
        float c[8] = {};
    };
    Slot slots[32];
};
thread_local CornerCache tCorners;

// The same memo for cells(): the points and hashes of the 3 x 3 x 3 block around one lattice cell,
// keyed by the middle cell and the seed.
struct CellCache {
    struct Slot {
        std::uint32_t seed = 0;
        int x = 0, y = 0, z = 0;
        bool valid = false;
        eng::Vec3 points[27];
        std::uint32_t ids[27] = {};
    };
    Slot slots[8];
};
thread_local CellCache tCells;

}  // namespace

float valueNoise(eng::Vec3 p, std::uint32_t seed) {
    int x0 = floorToInt(p.x), y0 = floorToInt(p.y), z0 = floorToInt(p.z);
    float tx = fade(p.x - static_cast<float>(x0));
    float ty = fade(p.y - static_cast<float>(y0));
    float tz = fade(p.z - static_cast<float>(z0));
    // The mask must stay one less than the number of slots. Seeds that fall on the same slot evict
    // each other, which costs only rehashing, since the full key is compared. Octaves of fbm have
    // different seeds, so they can keep separate slots.
    CornerCache::Slot& slot = tCorners.slots[hash(seed) & 31U];
    if (!slot.valid || slot.seed != seed || slot.x != x0 || slot.y != y0 || slot.z != z0) {
        // Bit 0 of the index steps x, bit 1 y and bit 2 z, so corner 5 is (x0 + 1, y0, z0 + 1).
        // The blends below rely on this order: x pairs first, then y, then z.
        for (int i = 0; i < 8; ++i)
            slot.c[i] = unitHash(x0 + (i & 1), y0 + ((i >> 1) & 1), z0 + (i >> 2), seed);
        slot.seed = seed;
        slot.x = x0;
        slot.y = y0;
        slot.z = z0;
        slot.valid = true;
    }
    const float* c = slot.c;
    float a = eng::lerp(eng::lerp(c[0], c[1], tx), eng::lerp(c[2], c[3], tx), ty);
    float b = eng::lerp(eng::lerp(c[4], c[5], tx), eng::lerp(c[6], c[7], tx), ty);
    return eng::lerp(a, b, tz);
}

// Hashes its four corners afresh, without the cache, using z = 0 as the third coordinate.
float valueNoise(eng::Vec2 p, std::uint32_t seed) {
    int x0 = floorToInt(p.x), y0 = floorToInt(p.y);
    float tx = fade(p.x - static_cast<float>(x0));
    float ty = fade(p.y - static_cast<float>(y0));
    float a = eng::lerp(unitHash(x0, y0, 0, seed), unitHash(x0 + 1, y0, 0, seed), tx);
    float b = eng::lerp(unitHash(x0, y0 + 1, 0, seed), unitHash(x0 + 1, y0 + 1, 0, seed), tx);
    return eng::lerp(a, b, ty);
}

float fbm(eng::Vec3 p, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(p, seed + static_cast<std::uint32_t>(i) * 101U) * weight;
        total += weight;
        // Slightly off 2, so the lattice lines of successive octaves do not keep falling on each
        // other.
        p = p * 2.03f;
        weight *= 0.5f;
    }
    // Dividing by the weights used keeps the range at [0, 1] for any octave count: three octaves
    // weigh 0.5 + 0.25 + 0.125 = 0.875. No octaves give 0.
    return total > 0 ? sum / total : 0;
}

float fbm(eng::Vec2 p, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(p, seed + static_cast<std::uint32_t>(i) * 101U) * weight;
        total += weight;
        p = p * 2.03f;
        weight *= 0.5f;
    }
    return total > 0 ? sum / total : 0;
}

Cell cells(eng::Vec3 p, std::uint32_t seed) {
    int x0 = floorToInt(p.x), y0 = floorToInt(p.y), z0 = floorToInt(p.z);
    CellCache::Slot& slot = tCells.slots[hash(seed) & 7U];
    if (!slot.valid || slot.seed != seed || slot.x != x0 || slot.y != y0 || slot.z != z0) {
        slot.seed = seed;
        slot.x = x0;
        slot.y = y0;
        slot.z = z0;
        slot.valid = true;
        int i = 0;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx, ++i) {
                    int cx = x0 + dx, cy = y0 + dy, cz = z0 + dz;
                    std::uint32_t h = hash3(cx, cy, cz, seed);
                    slot.ids[i] = h;
                    // The low three bytes of the hash place the point inside its own cell, one
                    // byte per axis: a byte of 51 puts it 0.2 of the way along.
                    slot.points[i] = {
                        static_cast<float>(cx) + static_cast<float>(h & 0xff) / 255.0f,
                        static_cast<float>(cy) + static_cast<float>((h >> 8) & 0xff) / 255.0f,
                        static_cast<float>(cz) + static_cast<float>((h >> 16) & 0xff) / 255.0f};
                }
    }
    Cell best{1e9f, 1e9f, 0};
    for (int i = 0; i < 27; ++i) {
        float d = (slot.points[i] - p).lengthSquared();
        // A new nearest point pushes the old one down to second place. Squared distances 0.5, 0.2,
        // 0.3 leave f1 = 0.2 and f2 = 0.3. On a tie the earlier point keeps the id and f2 equals
        // f1.
        if (d < best.f1) {
            best.f2 = best.f1;
            best.f1 = d;
            best.id = slot.ids[i];
        } else if (d < best.f2) {
            best.f2 = d;
        }
    }
    best.f1 = std::sqrt(best.f1);  // compared squared above: one root each, not 27
    best.f2 = std::sqrt(best.f2);
    return best;
}

namespace {

// The remainder takes the sign of v, so negatives are shifted up: with period 4, -1 gives 3 and 5
// gives 1. A period of zero or less turns wrapping off.
int wrap(int v, int period) {
    if (period <= 0) return v;
    int m = v % period;
    return m < 0 ? m + period : m;
}

// The nearest two of the feature points in the 3 x 3 cells around p; `cellHash(cx, cy)`
// gives a cell's hash, which places its point and becomes its id.
template <typename CellHash>
Cell nearestTwo(eng::Vec2 p, CellHash cellHash) {
    int x0 = floorToInt(p.x), y0 = floorToInt(p.y);
    Cell best{1e9f, 1e9f, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int cx = x0 + dx, cy = y0 + dy;
            std::uint32_t h = cellHash(cx, cy);
            // Placed by the unwrapped cell even when cellHash wraps. With period 4, cell -1 takes
            // the hash of cell 3, but its point still lies between -1 and 0, next to p.
            eng::Vec2 point{static_cast<float>(cx) + static_cast<float>(h & 0xff) / 255.0f,
                            static_cast<float>(cy) + static_cast<float>((h >> 8) & 0xff) / 255.0f};
            float d = (point - p).length();
            if (d < best.f1) {
                best.f2 = best.f1;
                best.f1 = d;
                best.id = h;
            } else if (d < best.f2) {
                best.f2 = d;
            }
        }
    return best;
}

}  // namespace

Cell cells(eng::Vec2 p, std::uint32_t seed) {
    return nearestTwo(p, [seed](int cx, int cy) { return hash3(cx, cy, 0, seed); });
}

float tileNoise(eng::Vec2 p, int periodX, int periodY, std::uint32_t seed) {
    int x0 = floorToInt(p.x), y0 = floorToInt(p.y);
    float tx = fade(p.x - static_cast<float>(x0));
    float ty = fade(p.y - static_cast<float>(y0));
    // Both corners are wrapped separately: with period 4, cell 3 blends from column 3 to column 0,
    // which closes the seam. The blend fractions come from the unwrapped position.
    int xa = wrap(x0, periodX), xb = wrap(x0 + 1, periodX);
    int ya = wrap(y0, periodY), yb = wrap(y0 + 1, periodY);
    float a = eng::lerp(unitHash(xa, ya, 0, seed), unitHash(xb, ya, 0, seed), tx);
    float b = eng::lerp(unitHash(xa, yb, 0, seed), unitHash(xb, yb, 0, seed), tx);
    return eng::lerp(a, b, ty);
}

float tileFbm(eng::Vec2 p, int periodX, int periodY, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += tileNoise(p, periodX, periodY, seed + static_cast<std::uint32_t>(i) * 101U) * weight;
        total += weight;
        // Exactly 2 here, unlike fbm, so that position and periods grow together: a tile 4 units
        // wide becomes 8 units with period 8, and each octave still repeats at the tile's edge.
        p = p * 2.0f;
        periodX *= 2;
        periodY *= 2;
        weight *= 0.5f;
    }
    return total > 0 ? sum / total : 0;
}

// The id comes from the wrapped cell as well, so a cell cut by the tile's edge has the same id on
// both sides.
Cell tileCells(eng::Vec2 p, int period, std::uint32_t seed) {
    return nearestTwo(p, [period, seed](int cx, int cy) {
        return hash3(wrap(cx, period), wrap(cy, period), 0, seed);
    });
}

eng::Color hsv(float hue, float saturation, float value) {
    // Only the fraction of the hue counts: 1.25 and 0.25 are the same, and -0.25 is 0.75. The
    // remainder below catches a fraction that rounds up to 1, sending sector 6 back to 0.
    float h = (hue - std::floor(hue)) * 6.0f;
    int sector = static_cast<int>(h) % 6;
    // Position within the sector, which drives the one channel that is rising or falling. Hue 0.25
    // gives h = 1.5, sector 1 and f = 0.5; at full saturation and value that is (0.5, 1, 0).
    float f = h - static_cast<float>(static_cast<int>(h));
    float p = value * (1 - saturation);
    float q = value * (1 - saturation * f);
    float t = value * (1 - saturation * (1 - f));
    switch (sector) {
        case 0:
            return {value, t, p};
        case 1:
            return {q, value, p};
        case 2:
            return {p, value, t};
        case 3:
            return {p, q, value};
        case 4:
            return {t, p, value};
        default:
            return {value, p, q};
    }
}

}  // namespace hoop::art
