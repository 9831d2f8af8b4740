/*
 * Turns argv into an AppOptions, or into the exit code that ends the run. CLI11 writes most
 * options straight into the struct as it parses; seed, platform, window size, multisampling and
 * vsync land in locals first and are converted once the parse has succeeded. The seed and size
 * checks call the same parsers as that later step, so a text that passed reads the same again.
 * Conflicts between two options are looked for after the parse, and the subcommand flags are set
 * last.
 */
#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "app/outside_parties.hpp"
#include "game/build_info.hpp"

namespace hoop::app {

// Both results are written only after both halves have passed, so a refusal leaves width and
// height as they were.
bool parseWindowSize(const std::string& text, int& width, int& height) {
    constexpr int kMin = 64, kMax = 8192;
    size_t x = text.find_first_of("xX");
    // Each side of the first x needs at least one character. A second x is caught by the digit
    // check: 540x960x2 leaves 960x2 as the height, which is refused.
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
    auto number = [](std::string_view digits, int& out) {
        // Five digits reach at most 99999, so v cannot overflow an int before the range check
        // below. Leading zeros count: 00540 reads as 540, 000540 is refused.
        if (digits.empty() || digits.size() > 5) return false;
        int v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        return true;
    };
    int w = 0, h = 0;
    std::string_view sv(text);
    if (!number(sv.substr(0, x), w) || !number(sv.substr(x + 1), h)) return false;
    if (w < kMin || w > kMax || h < kMin || h > kMax) return false;
    width = w;
    height = h;
    return true;
}

std::optional<std::uint64_t> parseSeed(std::string_view text) {
    std::uint64_t v = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // from_chars stops at the first character that is not a digit, so end must be the text's end:
    // 12a stops after 12 and is refused. 18446744073709551616, one past the largest value, sets
    // ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The struct may be partly filled when this returns 2, so its values count only after a return of
// -1. Options not given keep the defaults set in AppOptions.
int parseOptions(int argc, const char* const* argv, AppOptions& out, std::ostream& os,
                 std::ostream& es) {
    CLI::App cli{std::string(gameTitle()) +
                 ": throw balls at a sliding hoop, clear stages against the clock.\n"
                 "Runs as a phone emulation: a portrait window, the mouse is the finger, "
                 "Escape is the back key."};
    cli.name("hooprush");
    cli.set_version_flag("--version", std::string(gameTitle()) + " " + gameVersion());

    cli.add_flag("--headless", out.headless, "run without a window (no display needed)");
    // -1 cannot be typed here, so a negative count in the struct means that --frames was not
    // given.
    cli.add_option("--frames", out.frames, "run this many frames, then quit")
        ->check(CLI::NonNegativeNumber);
    // Taken as text: CLI11 would read "-1" into an unsigned number as 2^64 - 1.
    std::string seed;
    // Kept so that count() can tell after the parse whether a seed was given: 0 is a valid seed
    // and cannot stand for none.
    auto* seedOpt =
        cli.add_option("--seed", seed, "seed of the random numbers (default: from the clock)")
            ->check(CLI::Validator(
                [](std::string& v) {
                    return parseSeed(v).has_value()
                               ? std::string()
                               : "expected a whole number from 0 to 18446744073709551615";
                },
                "N"));
    cli.add_option("--data-dir", out.dataDir,
                   "folder of the saved progress and the log (default: $XDG_DATA_HOME/hoop-rush)");
    std::string platform = "android";
    cli.add_option(
           "--platform", platform,
           "platform to emulate: android (default: the back key acts as on a phone) or desktop")
        ->check(CLI::IsMember({"android", "desktop", "ios", "iphone", "linux"}));
    cli.add_option("--scene", out.scene, "start in this scene instead of the first one");
    cli.add_option("--assets", out.assetsDir,
                   "the assets folder (default: found next to the build)");
    cli.add_flag("--autoplay", out.autoplay,
                 "the game plays itself with scripted swipes (headless: until game over)");
    cli.add_option("--skill", out.skill,
                   "how well the autoplayer aims, 0 (wild) to 1 (near perfect)")
        // NaN passes a range check (every comparison with it is false): refuse it first.
        ->check(CLI::Validator(
            [](std::string& v) {
                char* end = nullptr;
                const float s = std::strtof(v.c_str(), &end);
                // strtof stops where the number ends, so comparing end refuses trailing
                // characters: 0.7x stops after three of its four characters.
                bool ok = !v.empty() && end == v.c_str() + v.size() && std::isfinite(s) &&
                          s >= 0.0f && s <= 1.0f;
                return ok ? std::string() : "expected a number from 0 to 1";
            },
            "0..1"));
    cli.add_option("--events", out.eventsFile,
                   "write what happens in a game as JSON lines to FILE, or - for standard output");

    cli.add_option("--controls", out.controls,
                   "how to shoot in this run: swipe the balls, or hold the shoot button for the "
                   "thrower (default: the settings' switch, swipe until it is turned)")
        ->check(CLI::IsMember({"hold", "swipe"}));

    std::string size;
    cli.add_option("--size", size, "window size in screen points, WxH (default 540x960)")
        ->check(CLI::Validator(
            [](std::string& v) {
                // Scratch values: only the verdict counts here, and the size is read again into
                // the struct after the parse.
                int w, h;
                return parseWindowSize(v, w, h) ? std::string()
                                                : "expected WxH, each 64..8192, e.g. 540x960";
            },
            "WxH"));
    std::string msaa = "auto";
    cli.add_option("--msaa", msaa,
                   "multisampling of the 3D picture: auto (4x on a graphics card, off on a "
                   "software rasterizer such as llvmpipe), off, 2, 4 or 8")
        ->check(CLI::IsMember({"auto", "off", "0", "2", "4", "8"}));
    bool noVsync = false;
    cli.add_flag("--no-vsync", noVsync,
                 "do not wait for the display between frames (for measuring)");
    cli.add_flag("--announce-first-frame", out.announceFirstFrame,
                 "print the line first-frame on standard output as soon as the first frame is "
                 "on the screen (for timing start-up)");
    cli.add_option(
        "--screenshot", out.screenshot,
        "render --frames frames (default 120) in a hidden window, write the last one to this PNG, "
        "and quit; needs no X server (SDL_VIDEODRIVER=offscreen is used when there is none)");
    cli.add_option("--frame-times", out.frameTimes,
                   "write one line per windowed frame to FILE: frame, start, work and interval "
                   "in ms, scene (for measuring; ignored headless)");
    cli.add_option("--ads", out.ads,
                   "the ad network: the sandbox's settings, e.g. fill=0.7,latency=1.5,video=5 "
                   "(keys fill, latency, video, close, seed, autoclose; see docs/host.md), or off")
        ->check(checkAdsSpec);
    cli.add_option("--host", out.hostInput,
                   "read the native host's messages from FILE, or - for standard input "
                   "(lines: <object> <message> <payload>; see docs/host.md)");
    cli.add_option("--input", out.inputScript,
                   "play the touches of a script from FILE, or - for standard input (lines: "
                   "wait S, tap X Y, swipe X1 Y1 X2 Y2 S, tap-object NAME, swipe-ball N DX DY S, "
                   "key back; see the README)");

    CLI::App* prefs = cli.add_subcommand(
        "prefs", "show or change the saved progress: prefs list | get KEY | set KEY VALUE | reset");
    prefs->add_option("args", out.prefsArgs, "list, get KEY, set KEY VALUE or reset");
    // Only the words are collected here; how many each prefs command needs is checked in
    // runPrefsCommand.
    prefs->allow_extras(false);
    // The game's own options may follow the subcommand too: `prefs set Coin 5 --data-dir D`.
    prefs->fallthrough();
    CLI::App* art = cli.add_subcommand(
        "art",
        "write every picture the game paints (balls, floors, backdrops, the interface) "
        "into DIR as PNG files");
    art->add_option("dir", out.artDir, "the folder to write into (made when missing)")->required();
    CLI::App* bake = cli.add_subcommand(
        "pictures",
        "paint the pictures a first start shows into DIR, stamped for this binary (the "
        "build does so and installs them, so that a first start paints none)");
    bake->add_option("dir", out.bakeDir, "the folder to write into (made when missing)")
        ->required();
    // `pictures DIR --assets A`
    bake->fallthrough();

    // The help and version exceptions derive from ParseError in CLI11, so they must be caught
    // before it; otherwise --help would end with 2 and an error message.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        os << cli.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        os << cli.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion&) {
        os << gameTitle() << " " << gameVersion() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        es << "hooprush: " << e.what() << "\n"
           << "Run 'hooprush --help' for the options.\n";
        return 2;
    }
    if (seedOpt->count()) out.seed = parseSeed(seed);
    // Empty only when --size was not given, since the check refuses an empty text. sizeGiven tells
    // a typed 540x960 from the same default.
    if (!size.empty()) {
        parseWindowSize(size, out.windowWidth, out.windowHeight);
        out.sizeGiven = true;
    }
    if (!out.inputScript.empty() && out.autoplay) {
        es << "hooprush: --input and --autoplay both move the finger; give one of them\n";
        return 2;
    }
    // The two would take lines from one stream and each miss what the other had read. One of them
    // may still be - when the other names a file.
    if (out.inputScript == "-" && out.hostInput == "-") {
        es << "hooprush: --input - and --host - cannot both read standard input\n";
        return 2;
    }
    out.vsync = !noVsync;
    // stoi meets only 0, 2, 4 or 8, because the check at --msaa refuses other texts, so it cannot
    // throw. auto becomes -1; off and 0 both become 0.
    out.msaa = msaa == "auto" ? -1 : msaa == "off" ? 0 : std::stoi(msaa);
    eng::parsePlatform(platform, out.platform);
    // main tests these in the order prefs, art, pictures and starts the game when none is set.
    out.prefsCommand = prefs->parsed();
    out.artCommand = art->parsed();
    out.bakeCommand = bake->parsed();
    return -1;
}

}  // namespace hoop::app
