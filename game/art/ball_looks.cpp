/*
 * Holds the constant table that describes the balls' appearance and gives access to it, whole or
 * by id. The table is built at compile time and is not modified afterwards, so the references and
 * pointers handed out stay valid for the life of the program. Lookup does no searching: it relies
 * on the entry for id n standing at index n - 1.
 */
#include "game/art/ball_looks.hpp"

#include "game/art/palette.hpp"

namespace hoop::art {

namespace {

using namespace palette;
using P = BallPattern;

// Scales a colour into an emission value with alpha fixed at 1. A strength of 0.30 keeps 30% of
// each channel, so the ball's own shading still shows; looks that leave emission out get the
// default black.
constexpr eng::Color glow(eng::Color c, float strength) {
    return {c.r * strength, c.g * strength, c.b * strength, 1};
}

// Ordered by price in the store: the plain looks first, the precious and glowing last.
constexpr std::array<BallLook, kBallLookCount> kLooks{{
    // id, name, pattern, base, second, third, seam, specular, shininess, rim light[, emission]
    {1, "ball_classic", P::Classic, kBallOrange, kBallOrange, kBallOrange, kSeamBlack, 0.20f, 16,
     0.15f},
    {2, "ball_retro", P::Retro, kRetroWhite, kRetroRed, kRetroBlue, kSeamBlack, 0.25f, 20, 0.15f},
    {3, "ball_street", P::Street, kStreetBrown, kStreetGrime, kStreetGrime, kSeamBlack, 0.10f, 10,
     0.10f},
    {4, "ball_checker", P::Checker, kCheckerWhite, kCheckerBlack, kCheckerBlack, kCheckerRed, 0.30f,
     24, 0.15f},
    {5, "ball_camo", P::Camo, kCamoOlive, kCamoBrown, kCamoKhaki, kCamoBlack, 0.10f, 12, 0.10f},
    {6, "ball_vintage", P::Vintage, kVintageLeather, kStreetGrime, kVintageLeather, kVintageStitch,
     0.10f, 8, 0.10f},
    {7, "ball_tiger", P::Tiger, kTigerOrange, kTigerBlack, kRetroWhite, kTigerBlack, 0.20f, 16,
     0.15f},
    {8, "ball_beach", P::Beach, kBeachWhite, kBeachRed, kBeachYellow, kBeachBlue, 0.45f, 32, 0.15f},
    {9, "ball_rainbow", P::Rainbow, kRetroWhite, kRetroWhite, kRetroWhite, kSeamBlack, 0.35f, 28,
     0.20f},
    {10, "ball_ocean", P::Ocean, kOceanDeep, kOceanTeal, kFoamWhite, kOceanDeep, 0.55f, 40, 0.25f},
    {11, "ball_sakura", P::Sakura, kSakuraPink, kSakuraPetal, kSakuraRose, kSakuraRose, 0.30f, 24,
     0.25f},
    {12, "ball_marble", P::Marble, kMarbleWhite, kMarbleVein, kMarbleVein, kMarbleGold, 0.70f, 56,
     0.20f},
    {13, "ball_ice", P::Ice, kIceBlue, kIceDeep, kFrostWhite, kFrostWhite, 0.80f, 60, 0.45f},
    {14, "ball_glow", P::Glow, kGlowLime, kGlowDeep, kGlowLime, kGlowDeep, 0.30f, 24, 0.35f,
     glow(kGlowLime, 0.30f)},
    {15, "ball_neon", P::Neon, kNeonBase, kNeonPink, kNeonCyan, kNeonPink, 0.60f, 48, 0.50f,
     glow(kNeonCyan, 0.12f)},
    {16, "ball_lava", P::Lava, kLavaRock, kLavaGlow, kLavaCore, kLavaRock, 0.30f, 24, 0.20f,
     glow(kLavaGlow, 0.15f)},
    {17, "ball_galaxy", P::Galaxy, kGalaxyNight, kGalaxyViolet, kGalaxyPink, kStarWhite, 0.50f, 40,
     0.35f, glow(kGalaxyViolet, 0.10f)},
    {18, "ball_chrome", P::Chrome, kChromeSky, kChromeSteel, kChromeDark, kSeamBlack, 1.00f, 96,
     0.40f},
    {19, "ball_gold", P::Gold, kGold, kGoldDeep, kGold, kGoldDeep, 0.90f, 64, 0.30f},
    {20, "ball_ruby", P::Ruby, kRubyRed, kRubyLight, kRubySilver, kRubySilver, 0.95f, 80, 0.40f},
}};

}  // namespace

const std::array<BallLook, kBallLookCount>& ballLooks() {
    return kLooks;
}

// Ids start at 1, so id 20 reads index 19. Callers must handle the null that 0, negative and too
// large ids give. Reordering the table without renumbering it would return the wrong look here.
const BallLook* ballLook(int id) {
    if (id < 1 || id > kBallLookCount) return nullptr;
    return &kLooks[static_cast<std::size_t>(id - 1)];
}

}  // namespace hoop::art
