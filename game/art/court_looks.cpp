/*
 * Pairs each ball with a court through one fixed table: a floor pattern with its tint and shine, a
 * trim colour, and a backdrop scene with its colours. The table is built at compile time and
 * handed out by constant reference, so callers share a single copy and cannot change it. A small
 * lookup also turns a floor pattern into the lower-case name that the floor painter gives its
 * texture. Nothing is painted here; the rows hold only names, colours and numbers.
 */
#include "game/art/court_looks.hpp"

#include "game/art/palette.hpp"

namespace hoop::art {

namespace {

using namespace palette;
using F = FloorPattern;
using S = BackdropScene;

// Rows are positional: the court for ball id 9 is at index 8, court_birch, so moving a row gives
// balls other courts. Fields are filled by order as well, so swapping sky and horizon would still
// compile. A row that stops before the last field leaves rainbow at false. A missing row would
// also compile and leave a default court with empty names at the end.
constexpr std::array<CourtLook, kBallLookCount> kCourts{{
    // floor: name, pattern, tint, specular, shininess; trim: name, colour, specular;
    // backdrop: name, scene, sky, horizon, accent[, rainbow]
    {"court_maple", F::Planks, kMaple, 0.35f, 28, "trim_navy", kNavy, 0.35f, "arena_blue", S::Arena,
     kArenaDark, kArenaBlue, kSpotWhite},
    {"court_warm", F::Planks, kWarmWood, 0.35f, 28, "trim_red", kTrimRed, 0.35f, "arena_retro",
     S::Arena, kRetroDusk, kRetroAmber, kSpotWhite},
    {"court_asphalt", F::Asphalt, kAsphalt, 0.1f, 8, "trim_yellow", kPaintYellow, 0.25f,
     "city_dusk", S::City, kDuskPurple, kDuskOrange, kWindowAmber},
    {"court_slate", F::Tiles, kSteelFloor, 0.3f, 24, "trim_charcoal", kCharcoal, 0.3f, "city_noir",
     S::City, kNoirGrey, kNoirLight, kWindowAmber},
    {"court_field", F::Turf, kTurf, 0.05f, 6, "trim_olive", kTrimOlive, 0.2f, "forest_day",
     S::Forest, kForestSky, kPine, kDayHaze},
    {"court_oak", F::Planks, kOldOak, 0.25f, 20, "trim_brick", kBrick, 0.2f, "gym_brick", S::Gym,
     kBrickWall, kMortar, kWindowAmber},
    {"court_teak", F::Planks, kTeak, 0.3f, 24, "trim_jungle", kJungle, 0.3f, "forest_jungle",
     S::Forest, kJungleDusk, kJungleDeep, kSunsetGold},
    {"court_sand", F::Sand, kSand, 0.05f, 6, "trim_turquoise", kTurquoise, 0.35f, "beach_day",
     S::Beach, kBeachSky, kSeaBlue, kSnow},
    {"court_birch", F::Planks, kAsh, 0.35f, 28, "trim_magenta", kMagenta, 0.4f, "hills_rainbow",
     S::Hills, kPastelSky, kPastelPink, kBlossomHill, true},
    {"court_wetsand", F::Sand, kWetSand, 0.25f, 20, "trim_teal", kTeal, 0.35f, "beach_sunset",
     S::Beach, kSunsetRed, kOceanDeep, kSunsetGold},
    {"court_cherry", F::Planks, kCherryWood, 0.35f, 28, "trim_rose", kRose, 0.35f, "hills_blossom",
     S::Hills, kBlossomSky, kBlossomHill, kPastelPink},
    {"court_marble", F::Tiles, kMarbleTile, 0.6f, 48, "trim_gold", kMarbleGold, 0.7f,
     "arena_marble", S::Arena, kHallStone, kHallWhite, kGoldLight},
    {"court_ice", F::Ice, kIceFloor, 0.8f, 64, "trim_snow", kSnow, 0.4f, "mountains_snow",
     S::Mountains, kGlacierSky, kPeakBlue, kSnow},
    {"court_walnut", F::Planks, kWalnut, 0.4f, 32, "trim_green", kTrimGreen, 0.35f, "city_night",
     S::City, kNightSky, kNightHaze, kGlowLime},
    {"court_glossy", F::Metal, kGlossyDark, 0.7f, 56, "trim_cyan", kNeonCyan, 0.5f, "synthwave",
     S::Synthwave, kSynthSky, kNeonPink, kSynthSun},
    {"court_basalt", F::Asphalt, kBasalt, 0.2f, 16, "trim_ember", kEmber, 0.35f, "volcano",
     S::Volcano, kVolcanoSky, kVolcanoAsh, kLavaGlow},
    {"court_starship", F::Metal, kSteelFloor, 0.6f, 48, "trim_violet", kTrimViolet, 0.45f,
     "space_nebula", S::Space, kSpaceBlack, kNebulaViolet, kGalaxyPink},
    {"court_chrome", F::Metal, kChromeSky, 0.8f, 72, "trim_steel", kSteel, 0.7f, "city_day",
     S::City, kDaySky, kDayHaze, kSnow},
    {"court_royal", F::Planks, kMahogany, 0.45f, 36, "trim_gilded", kGold, 0.8f, "arena_gold",
     S::Arena, kGoldHall, kGoldDeep, kGoldLight},
    {"court_onyx", F::Tiles, kOnyx, 0.7f, 56, "trim_crimson", kCrimson, 0.5f, "space_aurora",
     S::Space, kSpaceBlack, kAuroraGreen, kAuroraRose},
}};

}  // namespace

const std::array<CourtLook, kBallLookCount>& courtLooks() {
    return kCourts;
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// here when a pattern is added.
const char* floorPatternName(FloorPattern pattern) {
    switch (pattern) {
        case F::Planks:
            return "planks";
        case F::Asphalt:
            return "asphalt";
        case F::Sand:
            return "sand";
        case F::Tiles:
            return "tiles";
        case F::Turf:
            return "turf";
        case F::Ice:
            return "ice";
        case F::Metal:
            return "metal";
    }
    // Reached only by a value outside the enumeration; painterFor falls back to planks too, so the
    // texture's name and picture agree.
    return "planks";
}

}  // namespace hoop::art
