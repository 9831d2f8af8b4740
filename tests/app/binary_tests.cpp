// The real binary, run headless as a player or a tester would.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

struct Outcome {
    int exitCode;
    std::string output;
};

// A shell command line, its standard output and error together.
Outcome runCommand(const std::string& cmd) {
    Outcome r{-1, {}};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Outcome runGame(const std::string& args) {
    return runCommand(std::string(HOOPRUSH_BINARY) + " " + args);
}

class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hooprush-bin-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string data() const { return "--data-dir " + dir.string(); }
    std::filesystem::path dir;
};

TEST_F(Binary, RunsHeadlessAndKeepsProgressAcrossRuns) {
    Outcome set = runGame(data() + " prefs set Coin 25");
    ASSERT_EQ(set.exitCode, 0) << set.output;
    Outcome game = runGame(data() + " --headless --frames 30 --seed 1");
    EXPECT_EQ(game.exitCode, 0) << game.output;
    Outcome get = runGame(data() + " prefs get Coin");
    EXPECT_EQ(get.exitCode, 0) << get.output;
    EXPECT_NE(get.output.find("25"), std::string::npos) << get.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "hooprush.log"));
}

TEST_F(Binary, ControlsComeFromTheOptionElseTheStoredSwitch) {
    struct Case {
        const char* stored;  // "" for none
        const char* option;
        const char* built;
    };
    const Case cases[] = {
        {"", "", "swipe shooting"},
        {"1", "", "the thrower"},
        {"0", "--controls hold", "the thrower"},
        {"1", "--controls swipe", "swipe shooting"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (*c.stored) {
            ASSERT_EQ(runGame(data() + " prefs set Controls " + c.stored).exitCode, 0);
        }
        Outcome game =
            runGame(data() + " --headless --frames 5 --seed 1 --scene GameScene " + c.option);
        ASSERT_EQ(game.exitCode, 0) << game.output;
        std::ifstream log(dir / "hooprush.log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(std::string("game scene: ") + c.built), std::string::npos)
            << "stored " << c.stored << ", option " << c.option << "\n"
            << text;
    }
}

TEST_F(Binary, RefusesToStartWithoutItsTables) {
    std::filesystem::create_directories(dir / "assets" / "Config");
    std::filesystem::copy_file(std::string(HR_TEST_ASSETS_DIR) + "/Config/BallsData.json",
                               dir / "assets" / "Config" / "BallsData.json");
    {
        std::FILE* f = std::fopen((dir / "assets" / "Config" / "StageData.json").c_str(), "w");
        std::fputs("{\"StageData\": [\n  [1, 15, 45, 10],\n  [2, 40 45, 15]\n]}", f);
        std::fclose(f);
    }
    Outcome broken =
        runGame(data() + " --headless --frames 1 --assets " + (dir / "assets").string());
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_NE(broken.output.find("StageData.json: line 3, column"), std::string::npos)
        << broken.output;
}

TEST_F(Binary, UnknownSceneAndMissingAssetsExitTwo) {
    Outcome scene = runGame(data() + " --headless --frames 1 --scene NoSuchScene");
    EXPECT_EQ(scene.exitCode, 2);
    EXPECT_NE(scene.output.find("NoSuchScene"), std::string::npos) << scene.output;
    Outcome assets =
        runGame(data() + " --headless --frames 1 --assets " + (dir / "nowhere").string());
    EXPECT_EQ(assets.exitCode, 2);
    EXPECT_NE(assets.output.find("assets folder not found"), std::string::npos) << assets.output;
}

// The headless demo: through the start-up scene and the menu's play button into a whole
// game, which ends.
TEST_F(Binary, AutoplayGoesThroughTheMenuAndPlaysAWholeGame) {
    Outcome run = runGame(data() + " --headless --autoplay --seed 3 --ads off --events -");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto at = [&](const char* line) { return run.output.find(line); };
    const auto startup = at("\"event\":\"scene\",\"frame\":0,\"time\":0.000,\"name\":\"Startup\"");
    const auto menu = at("\"name\":\"StartScene\"");
    const auto game = at("\"name\":\"GameScene\"");
    const auto over = at("\"event\":\"game_over\"");
    ASSERT_NE(startup, std::string::npos) << run.output;
    ASSERT_NE(menu, std::string::npos) << run.output;
    ASSERT_NE(game, std::string::npos) << run.output;
    ASSERT_NE(over, std::string::npos) << run.output;
    EXPECT_LT(startup, menu);
    EXPECT_LT(menu, game);
    EXPECT_LT(game, over);
}

// A game started on its own reads the real stage table: stage 1's target, a real clock,
// and it ends.
TEST_F(Binary, AGameStartedWithSceneReadsTheTables) {
    Outcome run =
        runGame(data() + " --headless --scene GameScene --autoplay --seed 3 --ads off --events -");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\"event\":\"countdown\""), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\"target\":0"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no row for stage"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"event\":\"game_over\""), std::string::npos) << run.output;
}

}  // namespace

namespace {

TEST_F(Binary, AnEventsFileThatCannotBeWrittenFailsTheRun) {
    // /dev/full takes the open and refuses every write.
    Outcome full =
        runGame(data() + " --headless --autoplay --frames 600 --seed 2 --events /dev/full");
    EXPECT_NE(full.exitCode, 0) << full.output;
    EXPECT_NE(full.output.find("cannot write the events file /dev/full"), std::string::npos)
        << full.output;
    Outcome fine = runGame(data() + " --headless --autoplay --frames 600 --seed 2 --events " +
                           (dir / "events.jsonl").string());
    EXPECT_EQ(fine.exitCode, 0) << fine.output;
}

TEST_F(Binary, PrefsTakesTheDataFolderAfterItsWords) {
    Outcome set = runGame("prefs set Coin 7 " + data());
    ASSERT_EQ(set.exitCode, 0) << set.output;
    Outcome get = runGame("prefs get Coin " + data());
    EXPECT_EQ(get.exitCode, 0) << get.output;
    EXPECT_NE(get.output.find('7'), std::string::npos) << get.output;
}

}  // namespace

namespace {

// Mended: a stored switch that is not a number read as unset, so the first read wrote 1
// over it and a switched-off sound came back on. It reads as 0 (off) and stays as it is.
TEST_F(Binary, ASwitchStoredAsTextStaysOff) {
    ASSERT_EQ(runGame(data() + " prefs set Coin 1").exitCode, 0);
    const std::string db = (dir / "prefs.sqlite3").string();
    const std::string sql = "sqlite3 '" + db +
                            "' \"INSERT OR REPLACE INTO prefs VALUES ('Audio', 'off'),"
                            " ('Music', 'no')\"";
    ASSERT_EQ(std::system(sql.c_str()), 0);
    Outcome game = runGame(data() + " --headless --frames 200 --seed 1 --ads off");
    ASSERT_EQ(game.exitCode, 0) << game.output;
    Outcome get = runGame(data() + " prefs get Audio");
    EXPECT_NE(get.output.find('0'), std::string::npos) << get.output;
    const Outcome rows = runCommand("sqlite3 '" + db +
                                    "' \"SELECT key || '=' || value FROM prefs WHERE key IN "
                                    "('Audio', 'Music') ORDER BY key\"");
    EXPECT_EQ(rows.output, "Audio=off\nMusic=no\n") << "nothing wrote a default over them";
}

// The scenes named by the `scene` events of a run, in order.
std::vector<std::string> scenesOf(const std::string& output) {
    std::vector<std::string> out;
    const std::string key = "\"event\":\"scene\"";
    for (size_t at = output.find(key); at != std::string::npos; at = output.find(key, at + 1)) {
        size_t name = output.find("\"name\":\"", at) + 8;
        out.push_back(output.substr(name, output.find('"', name) - name));
    }
    return out;
}

// A player's whole trip, replayed from a script through the real pointer path: start,
// play, a throw, pause, menu, the store, back.
TEST_F(Binary, AScriptPlaysTheWholeAppThroughItsScenes) {
    const auto script = dir / "trip.txt";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs(
            "# start, play, throw, pause, menu, balls, back\n"
            "wait 1\n"
            "tap-object PlayButton\n"
            "wait 3.5\n"
            "swipe-ball 3 0 -0.3 0.15\n"
            "wait 2\n"
            "tap-object PauseButton\n"
            "wait 0.5\n"
            "tap-object PauseMenu\n"
            "wait 1\n"
            "tap-object BallsButton\n"
            "wait 1\n"
            "key back\n"
            "wait 0.5\n",
            f);
        std::fclose(f);
    }
    Outcome run = runGame(data() + " --headless --size 270x480 --seed 1 --ads off --events - " +
                          "--input " + script.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("skipped"), std::string::npos) << run.output;
    std::vector<std::string> scenes = scenesOf(run.output);
    const std::vector<std::string> start{"Startup", "StartScene", "GameScene", "StartScene"};
    ASSERT_GE(scenes.size(), start.size()) << run.output;
    EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + 4), start) << run.output;
    const auto game = run.output.find("\"name\":\"GameScene\"");
    const auto thrown = run.output.find("\"event\":\"throw\"");
    ASSERT_NE(thrown, std::string::npos) << "the swipe threw no ball:\n" << run.output;
    EXPECT_LT(game, thrown);
    // The store where the build has one, and back; without it the back key in the menu
    // sends the app to the background and the menu's bridge reloads it.
    const bool store =
        runGame("--headless --scene NoSuchScene").output.find("BallScene") != std::string::npos;
    const std::vector<std::string> rest = store
                                              ? std::vector<std::string>{"BallScene", "StartScene"}
                                              : std::vector<std::string>{"StartScene"};
    EXPECT_EQ(std::vector<std::string>(scenes.begin() + 4, scenes.end()), rest) << run.output;
}

TEST_F(Binary, ABadScriptLineOrTwoFingersExitTwo) {
    const auto script = dir / "bad.txt";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs("wait 1\n# fine so far\ntap 0.5 1.5\n", f);
        std::fclose(f);
    }
    Outcome bad = runGame(data() + " --headless --input " + script.string());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("line 3: tap needs X and Y"), std::string::npos) << bad.output;
    Outcome both = runGame(data() + " --headless --autoplay --input " + script.string());
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.output.find("--input and --autoplay"), std::string::npos) << both.output;
    Outcome missing = runGame(data() + " --headless --input " + (dir / "none.txt").string());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("cannot read the input script"), std::string::npos)
        << missing.output;
}

}  // namespace

namespace {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Busy loops on every core for as long as it lives: the game must not notice.
class BusyMachine {
public:
    BusyMachine() {
        const unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile std::uint64_t x = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~BusyMachine() {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// The sandbox adverts run on the game's clock headless: with the default settings they
// load before the first time-out (so the demo offers relives, and the autoplayer takes
// them), and the same seed gives the same game, byte for byte, however busy the machine.
// A whole game (autoplay ends at game over): a game only ends after a short time-out,
// and the first one offers a relive once an advert has loaded.
TEST_F(Binary, TheSameSeedPlaysTheSameGameWithAdvertsOnABusyMachine) {
    const auto events = [&](int run) { return dir / ("events" + std::to_string(run) + ".jsonl"); };
    {
        // Both games at once, beside busy loops on every core.
        BusyMachine busy;
        std::string both;
        for (int run = 0; run < 2; ++run)
            both += std::string(HOOPRUSH_BINARY) + " --data-dir " +
                    (dir / std::to_string(run)).string() +
                    " --headless --autoplay --seed 1 --frames 90000 --events " +
                    events(run).string() + " & p" + std::to_string(run) + "=$!; ";
        Outcome games = runCommand(both + "wait $p0; a=$?; wait $p1; [ $a -eq 0 ] && [ $? -eq 0 ]");
        ASSERT_EQ(games.exitCode, 0) << games.output;
    }
    const std::string first = readAll(events(0));
    EXPECT_EQ(first, readAll(events(1)));
    // A relive: a time-out short of the target, and the clock running again in the same
    // stage (no countdown in between) until the next time-out.
    std::istringstream lines(first);
    std::string line;
    bool shortTimeOut = false, relived = false;
    while (std::getline(lines, line) && !relived) {
        if (line.find("\"countdown\"") != std::string::npos) shortTimeOut = false;
        if (shortTimeOut && line.find("\"clock\"") != std::string::npos) relived = true;
        if (line.find("\"time_over\"") != std::string::npos) {
            int score = std::stoi(line.substr(line.find("\"score\":") + 8));
            int target = std::stoi(line.substr(line.find("\"target\":") + 9));
            shortTimeOut = score < target;
        }
    }
    EXPECT_TRUE(relived) << "no relive in the demo's game";
}

}  // namespace

namespace {

// Without a session there is no XDG_RUNTIME_DIR, and the display libraries used to print
// "XDG_RUNTIME_DIR is invalid or not set" at the player on the way to the no-display advice.
TEST_F(Binary, NoSessionRuntimeFolderMeansNoComplaintAboutIt) {
    const Outcome run =
        runCommand(std::string("env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY ") +
                   HOOPRUSH_BINARY + " --frames 5 " + data());
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 3) << out;  // no display: the advice, exit code 3
    EXPECT_NE(out.find("no window"), std::string::npos) << out;
    EXPECT_EQ(out.find("XDG_RUNTIME_DIR"), std::string::npos) << out;
}

}  // namespace

namespace {

// Mended: with no display, scripts/play's demo played into the player's own data folder,
// and the autoplayer's coins and best score landed in the player's saved progress.
TEST_F(Binary, ThePlayScriptsHeadlessDemoLeavesTheSavedProgressAlone) {
    const std::filesystem::path home = dir / "home";
    std::filesystem::create_directories(home);
    const Outcome run =
        runCommand("env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home.string() +
                   "' XDG_DATA_HOME='" + (home / "data").string() + "' HOOPRUSH_BINARY='" +
                   HOOPRUSH_BINARY + "' " + HR_SOURCE_DIR + "/scripts/play --frames 900 --seed 2");
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_NE(out.find("headless instead"), std::string::npos) << out;
    EXPECT_NE(out.find("\"event\":\"countdown\""), std::string::npos) << "the demo played\n" << out;
    EXPECT_FALSE(std::filesystem::exists(home / "data" / "hoop-rush" / "prefs.sqlite3"))
        << "the demo wrote into the player's data folder";
}

}  // namespace

namespace {

// `hooprush art DIR` writes every painted picture as a real PNG; a folder it cannot make
// is an error, and DIR is required.
TEST_F(Binary, ArtWritesEveryPaintedPicture) {
    const std::filesystem::path out = dir / "art";
    Outcome art = runGame("art " + out.string());
    ASSERT_EQ(art.exitCode, 0) << art.output;
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        std::ifstream in(entry.path(), std::ios::binary);
        char signature[8] = {};
        in.read(signature, 8);
        EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n") << entry.path();
        ++pictures;
    }
    for (const char* name :
         {"ball_classic.png", "ball_ruby.png", "floor-planks.png", "interface-atlas.png",
          "leaderboard.png", "net.png", "first-throw-hint.png"})
        EXPECT_TRUE(std::filesystem::exists(out / name)) << name;
    EXPECT_NE(art.output.find(std::to_string(pictures) + " pictures"), std::string::npos)
        << art.output;

    Outcome blocked = runGame("art /dev/null/art");
    EXPECT_EQ(blocked.exitCode, 1) << blocked.output;
    EXPECT_NE(blocked.output.find("cannot make the folder"), std::string::npos) << blocked.output;
    EXPECT_EQ(runGame("art").exitCode, 2);
}

}  // namespace

namespace {

// How many lines of the event log are `event` events.
int countEvents(const std::string& output, const std::string& event) {
    const std::string key = "\"event\":\"" + event + "\"";
    int n = 0;
    for (size_t at = output.find(key); at != std::string::npos; at = output.find(key, at + 1))
        ++n;
    return n;
}

// A new player's first game as a script: into the game from the menu, then five flicks of
// the ball a thumb goes for, straight up by a third of the screen, each once the balls
// are back at rest. At least three of the five must score, on a small phone and on a tall
// one. (While tuning: 4-5 of 5 for seeds 1-8 at both sizes, also with waits of 2.5 s and
// moves of 0.06-0.25 s; the 3rd ball from the left instead gave 1-4.)
TEST_F(Binary, FiveFlicksOfTheMiddleBallByAThirdOfTheScreenScoreAtLeastThree) {
    const auto script = dir / "five-flicks.txt";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs("wait 1\ntap-object PlayButton\nwait 4\n", f);
        for (int i = 0; i < 5; ++i)
            std::fputs("swipe-ball middle 0 -0.333 0.12\nwait 4.5\n", f);
        std::fclose(f);
    }
    struct Case {
        const char* size;
        int seed;
    };
    for (const Case& c : {Case{"540x960", 7}, Case{"1080x2340", 2}}) {
        Outcome run = runGame(data() + " --headless --ads off --events - --size " + c.size +
                              " --seed " + std::to_string(c.seed) + " --input " + script.string());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("skipped"), std::string::npos) << run.output;
        EXPECT_EQ(countEvents(run.output, "throw"), 5) << c.size << "\n" << run.output;
        EXPECT_GE(countEvents(run.output, "basket"), 3) << c.size << "\n" << run.output;
    }
}

// The first-throw hint across runs of the app on one data folder: a new player sees it
// until the first throw; the next run never shows it. A value in its key that is no
// number reads as a new player's store: the hint shows, and the throw stores 1.
TEST_F(Binary, TheFirstThrowHintShowsOnceAcrossRestarts) {
    const auto script = dir / "one-throw.txt";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs(
            "wait 1\ntap-object PlayButton\nwait 4\nswipe-ball middle 0 -0.333 0.12\nwait 1\n", f);
        std::fclose(f);
    }
    const std::string run =
        data() + " --headless --ads off --seed 1 --events - --input " + script.string();
    // The hint's two events, with the game's one throw between them.
    const auto shownThenGone = [](const std::string& out) {
        const size_t shown = out.find("\"what\":\"shown\"");
        const size_t thrown = out.find("\"event\":\"throw\"");
        const size_t gone = out.find("\"what\":\"gone\"");
        return shown != std::string::npos && thrown != std::string::npos &&
               gone != std::string::npos && shown < thrown && thrown < gone;
    };
    Outcome first = runGame(run);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(shownThenGone(first.output)) << first.output;
    EXPECT_EQ(countEvents(first.output, "hint"), 2) << first.output;
    Outcome stored = runGame(data() + " prefs get FirstThrowHint");
    EXPECT_NE(stored.output.find('1'), std::string::npos) << stored.output;

    Outcome second = runGame(run);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(countEvents(second.output, "throw"), 1) << second.output;
    EXPECT_EQ(countEvents(second.output, "hint"), 0) << second.output;

    const std::string db = (dir / "prefs.sqlite3").string();
    ASSERT_EQ(std::system(("sqlite3 '" + db +
                           "' \"INSERT OR REPLACE INTO prefs VALUES ('FirstThrowHint', 'yes')\"")
                              .c_str()),
              0);
    Outcome damaged = runGame(run);
    ASSERT_EQ(damaged.exitCode, 0) << damaged.output;
    EXPECT_TRUE(shownThenGone(damaged.output)) << damaged.output;
    const Outcome row =
        runCommand("sqlite3 '" + db + "' \"SELECT value FROM prefs WHERE key = 'FirstThrowHint'\"");
    EXPECT_EQ(row.output, "1\n");
}

}  // namespace
