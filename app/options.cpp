#include "app/options.hpp"

#include <CLI/CLI.hpp>

#include <ostream>

#include "app/outside_parties.hpp"
#include "game/build_info.hpp"

namespace hoop::app {

int parseOptions(int argc, const char* const* argv, AppOptions& out, std::ostream& os,
                 std::ostream& es) {
    CLI::App cli{std::string(gameTitle()) +
                 ": throw balls at a sliding hoop, clear stages against the clock.\n"
                 "Runs as a phone emulation: a portrait window, the mouse is the finger, "
                 "Escape is the back key."};
    cli.name("hooprush");
    cli.set_version_flag("--version", std::string(gameTitle()) + " " + gameVersion());

    cli.add_flag("--headless", out.headless, "run without a window (no display needed)");
    cli.add_option("--frames", out.frames, "run this many frames, then quit")
        ->check(CLI::NonNegativeNumber);
    std::uint64_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the random numbers (default: from the clock)");
    cli.add_option("--data-dir", out.dataDir,
                   "folder of the saved progress and the log (default: $XDG_DATA_HOME/hoop-rush)");
    std::string platform = "android";
    cli.add_option("--platform", platform,
                   "platform to emulate: android (default: the back key acts as on a phone) or desktop")
        ->check(CLI::IsMember({"android", "desktop", "ios", "iphone", "linux"}));
    cli.add_option("--scene", out.scene, "start in this scene instead of the first one");
    cli.add_option("--assets", out.assetsDir, "the assets folder (default: found next to the build)");
    cli.add_flag("--autoplay", out.autoplay,
                 "the game plays itself with scripted swipes (headless: until game over)");
    cli.add_option("--skill", out.skill, "how well the autoplayer aims, 0 (wild) to 1 (near perfect)")
        ->check(CLI::Range(0.0f, 1.0f));
    cli.add_option("--events", out.eventsFile,
                   "write what happens in a game as JSON lines to FILE, or - for standard output");

    cli.add_option("--ads", out.ads,
                   "the ad network: the sandbox's settings, e.g. fill=0.7,latency=1.5,video=5 "
                   "(keys fill, latency, video, close, seed, autoclose; see docs/host.md), or off")
        ->check(checkAdsSpec);
    cli.add_option("--host", out.hostInput,
                   "read the native host's messages from FILE, or - for standard input "
                   "(lines: <object> <message> <payload>; see docs/host.md)");

    CLI::App* prefs = cli.add_subcommand(
        "prefs", "show or change the saved progress: prefs list | get KEY | set KEY VALUE | reset");
    prefs->add_option("args", out.prefsArgs, "list, get KEY, set KEY VALUE or reset");
    prefs->allow_extras(false);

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
        es << "hooprush: " << e.what() << "\n" << "Run 'hooprush --help' for the options.\n";
        return 2;
    }
    if (seedOpt->count()) out.seed = seed;
    eng::parsePlatform(platform, out.platform);
    out.prefsCommand = prefs->parsed();
    return -1;
}

}  // namespace hoop::app
