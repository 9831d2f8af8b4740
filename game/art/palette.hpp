/*
 * Holds the game's fixed colours as compile-time constants, each made by Color::hex from a
 * six-digit literal: red in the top byte, then green, then blue. Nothing here has state or a
 * start-up order, since constexpr values are ready before any code runs and can be read from any
 * thread. Being inline, each constant is one object for the whole program, however many sources
 * include it. Near-identical shades in different groups are separate constants, so changing one
 * leaves its neighbours alone.
 */
#pragma once
// The named colours of the generated looks (balls, court floors and trims, backdrops).
// game/art/PALETTE.md lists them with their use; keep the two in step.
#include "engine/core/color.hpp"

namespace hoop::art::palette {

using eng::Color;

// ---- balls
inline constexpr Color kBallOrange = Color::hex(0xE0702B);
// Not a pure black: 27, 27, 31 leaves it slightly blue, while kTigerBlack (26, 20, 16) leans
// brown.
inline constexpr Color kSeamBlack = Color::hex(0x1B1B1F);
inline constexpr Color kRetroRed = Color::hex(0xC8283A);
// The channels fall from 242 to 234 towards blue, which gives a warm, aged white instead of a
// neutral one.
inline constexpr Color kRetroWhite = Color::hex(0xF2F0EA);
inline constexpr Color kRetroBlue = Color::hex(0x2450A6);
inline constexpr Color kStreetBrown = Color::hex(0xA4532A);
inline constexpr Color kStreetGrime = Color::hex(0x4A3224);
inline constexpr Color kGlowLime = Color::hex(0x8EF03A);
// The dark partner of kGlowLime. Green still leads, 94 against 240 there, so a blend between the
// two stays green.
inline constexpr Color kGlowDeep = Color::hex(0x2E5E12);
inline constexpr Color kGold = Color::hex(0xD9A927);
// Roughly half of kGold in each channel (122, 90, 18 against 217, 169, 39), so the hue nearly
// holds while the tone darkens.
inline constexpr Color kGoldDeep = Color::hex(0x7A5A12);
// The three chrome tones all rise from red to blue: 220, 230, 240 here, then 138, 148, 158, then
// 42, 47, 54. Keep that cool lean when changing one, or a ramp across them shifts in hue.
inline constexpr Color kChromeSky = Color::hex(0xDCE6F0);
inline constexpr Color kChromeSteel = Color::hex(0x8A949E);
inline constexpr Color kChromeDark = Color::hex(0x2A2F36);
inline constexpr Color kCamoOlive = Color::hex(0x5B6B34);
inline constexpr Color kCamoBrown = Color::hex(0x6E5235);
inline constexpr Color kCamoKhaki = Color::hex(0xB3A477);
// Green is the highest channel (35, 36, 30), which ties this near black to the olive rather than
// to a neutral grey.
inline constexpr Color kCamoBlack = Color::hex(0x23241E);
inline constexpr Color kGalaxyNight = Color::hex(0x120B2E);
inline constexpr Color kGalaxyViolet = Color::hex(0x6A2FA0);
inline constexpr Color kGalaxyPink = Color::hex(0xD9539B);
inline constexpr Color kStarWhite = Color::hex(0xF6F4FF);
inline constexpr Color kLavaRock = Color::hex(0x1E1412);
inline constexpr Color kLavaGlow = Color::hex(0xFF6A1A);
// Red is already at 255 in kLavaGlow, so the step to the core comes from green, 106 to 208, and
// turns orange into yellow.
inline constexpr Color kLavaCore = Color::hex(0xFFD04A);
inline constexpr Color kIceBlue = Color::hex(0xA8D8F0);
inline constexpr Color kIceDeep = Color::hex(0x4C8FC0);
inline constexpr Color kFrostWhite = Color::hex(0xF4FBFF);
inline constexpr Color kNeonBase = Color::hex(0x0D0D14);
inline constexpr Color kNeonPink = Color::hex(0xFF2D95);
// Nearly the reverse of kNeonPink: red is 25 against 255 and green 230 against 45, so the two stay
// far apart on the dark base.
inline constexpr Color kNeonCyan = Color::hex(0x19E6FF);
inline constexpr Color kBeachRed = Color::hex(0xE63B2E);
inline constexpr Color kBeachYellow = Color::hex(0xF7C83A);
inline constexpr Color kBeachBlue = Color::hex(0x2F7FD6);
inline constexpr Color kBeachWhite = Color::hex(0xFAFAF5);
inline constexpr Color kTigerOrange = Color::hex(0xE8862A);
inline constexpr Color kTigerBlack = Color::hex(0x1A1410);
inline constexpr Color kMarbleWhite = Color::hex(0xEDEBE6);
// Almost grey: 140, 138, 136 differ by only 4, so the colour in this set comes from kMarbleGold.
inline constexpr Color kMarbleVein = Color::hex(0x8C8A88);
inline constexpr Color kMarbleGold = Color::hex(0xC9A13B);
inline constexpr Color kVintageLeather = Color::hex(0x7A4A2A);
inline constexpr Color kVintageStitch = Color::hex(0xE3C89A);
// Truly neutral, with 28 in all three channels, as kCheckerWhite is with 240. The other blacks of
// the balls carry a slight tint.
inline constexpr Color kCheckerBlack = Color::hex(0x1C1C1C);
inline constexpr Color kCheckerWhite = Color::hex(0xF0F0F0);
inline constexpr Color kCheckerRed = Color::hex(0xD12B2B);
inline constexpr Color kOceanDeep = Color::hex(0x0E3E7A);
inline constexpr Color kOceanTeal = Color::hex(0x1FA3B8);
inline constexpr Color kFoamWhite = Color::hex(0xE8F7FA);
inline constexpr Color kSakuraPink = Color::hex(0xF4B6C8);
// Paler than kSakuraPink in every channel, green most of all (232 against 182), so it reads as a
// light on that pink.
inline constexpr Color kSakuraPetal = Color::hex(0xFFE8EF);
inline constexpr Color kSakuraRose = Color::hex(0xB0325A);
inline constexpr Color kRubyRed = Color::hex(0xB0102A);
inline constexpr Color kRubyLight = Color::hex(0xFF5A70);
inline constexpr Color kRubySilver = Color::hex(0xD6D9DE);

// ---- court floors (tints over a light pattern texture)
inline constexpr Color kMaple = Color::hex(0xD9A66B);
inline constexpr Color kWarmWood = Color::hex(0xC98A4E);
inline constexpr Color kWalnut = Color::hex(0x7B4F2C);
inline constexpr Color kAsh = Color::hex(0xE2C79A);
inline constexpr Color kOldOak = Color::hex(0xA67845);
inline constexpr Color kAsphalt = Color::hex(0x5A5D62);
inline constexpr Color kSand = Color::hex(0xE3C88F);
inline constexpr Color kSteelFloor = Color::hex(0x7E8790);
inline constexpr Color kIceFloor = Color::hex(0xCDE8F5);
inline constexpr Color kMarbleTile = Color::hex(0xE6E2DA);
inline constexpr Color kBasalt = Color::hex(0x4A3C36);
inline constexpr Color kGlossyDark = Color::hex(0x2A2B3A);
inline constexpr Color kTurf = Color::hex(0x4F7A3A);
inline constexpr Color kTeak = Color::hex(0x8A5A34);
// About 0.88 of kSand in every channel (201, 178, 126 against 227, 200, 143): the same hue, only
// darker. Change the two together to keep that relation.
inline constexpr Color kWetSand = Color::hex(0xC9B27E);
// Has the red of kWarmWood and almost its green; the extra blue, 122 against 78, is what makes it
// pinkish.
inline constexpr Color kCherryWood = Color::hex(0xC98B7A);
inline constexpr Color kMahogany = Color::hex(0x6B3E22);
inline constexpr Color kOnyx = Color::hex(0x3A3A40);

// ---- court trims (ramp and side boards)
inline constexpr Color kNavy = Color::hex(0x1F2F5C);
inline constexpr Color kTrimRed = Color::hex(0xB32A2A);
inline constexpr Color kPaintYellow = Color::hex(0xF2C230);
inline constexpr Color kTrimGreen = Color::hex(0x39A845);
// Lies about 28 above kSteelFloor in each channel, so a trim of this colour stands out from that
// floor without a change of hue.
inline constexpr Color kSteel = Color::hex(0x9AA3AD);
// Close to kCamoOlive but a little darker (85, 96, 47 against 91, 107, 52). They are independent,
// so retuning the ball does not reach the trim.
inline constexpr Color kTrimOlive = Color::hex(0x55602F);
inline constexpr Color kTrimViolet = Color::hex(0x5B2D8C);
inline constexpr Color kMagenta = Color::hex(0xC23A9E);
inline constexpr Color kEmber = Color::hex(0xD6491C);
inline constexpr Color kSnow = Color::hex(0xF2F5F8);
inline constexpr Color kTurquoise = Color::hex(0x20B2AA);
inline constexpr Color kJungle = Color::hex(0x2F6B3A);
// A darker relative of kBrickWall among the backdrops: 142, 59, 42 against 154, 70, 50.
inline constexpr Color kBrick = Color::hex(0x8E3B2A);
inline constexpr Color kCharcoal = Color::hex(0x2B2B2E);
inline constexpr Color kTeal = Color::hex(0x167C8C);
inline constexpr Color kRose = Color::hex(0xC25478);
inline constexpr Color kCrimson = Color::hex(0x8E1024);

// ---- backdrops (sky at the top, horizon, accent lights)
inline constexpr Color kArenaDark = Color::hex(0x0B1330);
inline constexpr Color kArenaBlue = Color::hex(0x2C4C8C);
inline constexpr Color kSpotWhite = Color::hex(0xFFF6DC);
inline constexpr Color kRetroDusk = Color::hex(0x3A1420);
inline constexpr Color kRetroAmber = Color::hex(0xC7702E);
inline constexpr Color kDuskPurple = Color::hex(0x3B2A5C);
inline constexpr Color kDuskOrange = Color::hex(0xF08A4B);
inline constexpr Color kWindowAmber = Color::hex(0xFFC861);
inline constexpr Color kNightSky = Color::hex(0x070B1E);
inline constexpr Color kNightHaze = Color::hex(0x1E2E4A);
inline constexpr Color kGoldHall = Color::hex(0x2A1D08);
inline constexpr Color kGoldLight = Color::hex(0xFFD870);
inline constexpr Color kDaySky = Color::hex(0x5FA8E8);
inline constexpr Color kDayHaze = Color::hex(0xCFE6F5);
inline constexpr Color kForestSky = Color::hex(0x9CC9E0);
inline constexpr Color kPine = Color::hex(0x2C4A2A);
// The darkest colour of the palette at 3, 4, 12, below kNightSky at 7, 11, 30.
inline constexpr Color kSpaceBlack = Color::hex(0x03040C);
inline constexpr Color kNebulaViolet = Color::hex(0x4B1E78);
inline constexpr Color kPastelSky = Color::hex(0x9AD4F5);
inline constexpr Color kPastelPink = Color::hex(0xF7B3D2);
inline constexpr Color kVolcanoSky = Color::hex(0x2A0A08);
inline constexpr Color kVolcanoAsh = Color::hex(0x5A2A1C);
inline constexpr Color kGlacierSky = Color::hex(0x7FB6E6);
inline constexpr Color kPeakBlue = Color::hex(0x4D6C8F);
inline constexpr Color kSynthSky = Color::hex(0x1A0633);
inline constexpr Color kSynthSun = Color::hex(0xFF8A3D);
inline constexpr Color kBeachSky = Color::hex(0x48B3F0);
inline constexpr Color kSeaBlue = Color::hex(0x1677B8);
inline constexpr Color kJungleDusk = Color::hex(0xE89A4A);
inline constexpr Color kJungleDeep = Color::hex(0x1F3A22);
inline constexpr Color kHallWhite = Color::hex(0xE9E4DA);
inline constexpr Color kHallStone = Color::hex(0xA69E90);
inline constexpr Color kBrickWall = Color::hex(0x9A4632);
inline constexpr Color kMortar = Color::hex(0xC9B9A3);
inline constexpr Color kNoirGrey = Color::hex(0x3C3F45);
// The light leans faintly yellow (blue is lowest, 208) while kNoirGrey leans blue (69 is its
// highest), so the pair is not strictly colourless.
inline constexpr Color kNoirLight = Color::hex(0xD8D8D0);
inline constexpr Color kSunsetRed = Color::hex(0xD9483B);
inline constexpr Color kSunsetGold = Color::hex(0xFFB347);
inline constexpr Color kBlossomSky = Color::hex(0xFCE1E8);
inline constexpr Color kBlossomHill = Color::hex(0x8FB27A);
inline constexpr Color kAuroraGreen = Color::hex(0x3BE0A0);
inline constexpr Color kAuroraRose = Color::hex(0xE0406A);

// ---- the court's fixtures (the same on every court)
inline constexpr Color kRingOrange = Color::hex(0xFF5A1F);  // ring, bracket, the board's square
inline constexpr Color kBoardWhite = Color::hex(0xFBFCFE);
// Against kBoardWhite red drops by 31, green by 25 and blue by 16, so the lower edge turns cooler
// as well as darker.
inline constexpr Color kBoardShade = Color::hex(0xDCE3EE);  // the board's face at its lower edge
inline constexpr Color kBoardFrame = Color::hex(0x1B2440);  // board frame, pole and arm
inline constexpr Color kNetWhite = Color::hex(0xF7F8FB);
inline constexpr Color kNetShade = Color::hex(0xD5DAE3);   // the cords between the knots
inline constexpr Color kCageMetal = Color::hex(0x39425A);  // rails and posts of the side panels
// The literal gives three colour channels and no opacity, so how far one sees through the panels
// is not expressed by this value.
inline constexpr Color kGlass = Color::hex(0xD8ECFF);      // the clear side panels (see-through)
inline constexpr Color kPadStripe = Color::hex(0xF4F6FA);  // white band along the pads
inline constexpr Color kSunLight = Color::hex(0xFFF3E2);   // the scene's light, a warm white
// The channels rise towards blue (92, 102, 128), opposite to kSunLight, where they fall (255, 243,
// 226). That contrast separates lit sides from shadowed ones.
inline constexpr Color kAmbient = Color::hex(0x5C6680);    // the cool fill of the shadowed sides

// ---- the interface (panels, buttons, HUD, icons)
inline constexpr Color kUiNavy = Color::hex(0x1E2A4D);        // panel body
inline constexpr Color kUiNavyDeep = Color::hex(0x121A33);    // panel lower edge, HUD frames
inline constexpr Color kUiRim = Color::hex(0x4F6BC2);         // panel border
inline constexpr Color kUiHighlight = Color::hex(0x8FA8F0);   // the border's lit top edge
inline constexpr Color kUiOrange = Color::hex(0xFF9A1F);      // main button, top
// Green falls much more than red from kUiOrange (154 to 82, against 255 to 224), so the button
// gets redder towards its lip, not just darker.
inline constexpr Color kUiOrangeDeep = Color::hex(0xE0521A);  // main button, bottom and lip
inline constexpr Color kUiYellow = Color::hex(0xFFD23F);      // accents, titles, READY
inline constexpr Color kUiTeal = Color::hex(0x27C3B0);        // secondary button, top
inline constexpr Color kUiTealDeep = Color::hex(0x12806F);    // secondary button, bottom
inline constexpr Color kUiInk = Color::hex(0x2A1A00);         // text on the orange button
// The palette's only full white; the other whites are tinted or dimmed.
inline constexpr Color kUiText = Color::hex(0xFFFFFF);
inline constexpr Color kUiTextDim = Color::hex(0xAFC0E8);
inline constexpr Color kUiGreen = Color::hex(0x5BE36B);  // GO, the filled bar
inline constexpr Color kUiGreenDeep = Color::hex(0x1E9E4A);
inline constexpr Color kUiOutline = Color::hex(0x0D1226);  // outline of READY and GO
// Serves the coin and the leaderboard's first medal alike, so a change here shows in both.
inline constexpr Color kCoinGold = Color::hex(0xFFC531);
inline constexpr Color kCoinDeep = Color::hex(0xC7801A);
inline constexpr Color kMedalRibbon = Color::hex(0xE5334B);
// The leaderboard's second and third medals (the first is kCoinGold / kCoinDeep).
inline constexpr Color kMedalSilver = Color::hex(0xDDE3EC);
inline constexpr Color kMedalSilverDeep = Color::hex(0x7D8896);
inline constexpr Color kMedalBronze = Color::hex(0xE09A5C);
// Blue shrinks fastest from kMedalBronze (92 to 34, against 224 to 138 for red), which keeps the
// shade a saturated brown.
inline constexpr Color kMedalBronzeDeep = Color::hex(0x8A4B22);

}  // namespace hoop::art::palette
