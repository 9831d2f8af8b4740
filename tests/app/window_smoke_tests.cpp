// The real binary with a real window. Offscreen (no X server): the screenshot run lands
// in the game scene and writes a picture of it. Under Xvfb: a swipe made with xdotool
// in the real window throws a ball.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/options.hpp"
#include "app/outside_parties.hpp"
#include "app/sandbox_ads_view.hpp"
#include "app/window_run.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/painter.hpp"
#include "host/ads/ad_client.hpp"
#include "host/ads/sandbox_network.hpp"
#include "tests/render/sdl_video.hpp"
#include "tests/support/scene_test.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process with its output in a file; killed (and reaped) when it goes.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const fs::path& output) {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // This process's environment, with `env` ("NAME=value", or "NAME=" to drop it) over it.
        std::vector<std::string> merged;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const auto& o : env)
                if (o.substr(0, o.find('=')) == name) replaced = true;
            if (!replaced) merged.push_back(entry);
        }
        for (const auto& o : env)
            if (o.back() != '=') merged.push_back(o);
        std::vector<char*> envp;
        for (auto& e : merged)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { stop(); }
    bool started() const { return pid_ > 0; }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == 0) return true;
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    // Asks it to end (SIGTERM) and waits; returns its exit code (-1: killed by a signal).
    int stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return exitCode_;
    }
    int wait() {
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The frame of the last event line ("frame":N), or 0.
int lastFrame(const std::string& events) {
    const size_t at = events.rfind("\"frame\":");
    return at == std::string::npos ? 0 : std::atoi(events.c_str() + at + 8);
}

// The output of a command (through the shell), or empty.
std::string capture(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 512> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    pclose(p);
    return out;
}

bool onPath(const char* tool) {
    return !capture(std::string("command -v ") + tool + " 2>/dev/null").empty();
}

// A windowed game loads the GL driver (and, under X, D-Bus) and lets them go at exit;
// what they keep then reads as leaked to LeakSanitizer, in modules it cannot name. The
// game's own memory is checked by the in-process GL tests and the headless binary tests.
const std::string kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

class WindowSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hooprush-window-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// A hidden window of this many pixels on SDL's offscreen driver (no X server needed).
std::unique_ptr<eng::GameWindow> openHiddenWindow(int width, int height, std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    hr::test::keepVideoLoaded();
    eng::WindowOptions o;
    o.hidden = true;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.highDpi = false;
    o.videoDriver = "offscreen";
    return eng::GameWindow::open(o, error);
}

// While a full-screen advert holds the game the loop runs no engine frame, draws the
// advert over the scene and hands the player's release to it; then play goes on.
TEST(WindowLoop, AHoldingAdvertIsDrawnAndTakesThePressesThenPlayGoesOn) {
    std::string error;
    auto window = openHiddenWindow(120, 200, error);
    if (!window) GTEST_SKIP() << "no window can be made here: " << error;
    {
        eng::Engine engine(hr::test::headlessConfig());
        hoop::app::AppOptions options;
        options.vsync = false;
        eng::GlRenderer* renderer = hoop::app::attachWindow(engine, *window, options);
        ASSERT_NE(renderer, nullptr);
        eng::Object& cam = engine.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<eng::Camera>().background = eng::Color::hex(0x204080);

        bool held = true;
        int painted = 0;
        std::vector<std::uint64_t> framesWhilePainted;
        std::vector<eng::Vec2> presses;
        hoop::app::Suspension ad;
        ad.active = [&] { return held; };
        ad.paint = [&](eng::Painter2D& p) {
            ++painted;
            framesWhilePainted.push_back(engine.time().frameCount());
            p.fillRect({0, 0, 60, 200}, eng::Color::hex(0xff00ff));
            renderer->requestCapture();  // this picture, read back after it is drawn
        };
        ad.press = [&](eng::Vec2 at, eng::ScreenSize) {
            presses.push_back(at);
            held = painted < 3;  // closes once it has been seen a few times
            return true;
        };
        // A click at (20, 30) in window points, top-left origin; and again later.
        auto click = [](int x, int y) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
            e.type = SDL_MOUSEBUTTONUP;
            SDL_PushEvent(&e);
        };
        click(20, 30);
        int pushedAgain = 0;
        auto stop = [&] {
            // Between suspended iterations nothing else runs; keep clicking until it closes.
            if (held && pushedAgain++ < 10) click(20, 30);
            return false;
        };
        EXPECT_EQ(hoop::app::runWindowedLoop(engine, *window, options, 4, ad, stop), 4);
        EXPECT_FALSE(held);
        EXPECT_GE(painted, 3);
        for (std::uint64_t f : framesWhilePainted)
            EXPECT_EQ(f, 0u) << "a frame ran under the advert";
        EXPECT_EQ(engine.time().frameCount(), 4u) << "play goes on once it is closed";
        ASSERT_FALSE(presses.empty());
        EXPECT_NEAR(presses.front().x, 20.5f, 1.0f);
        EXPECT_NEAR(presses.front().y, 200 - 30.5f, 1.0f) << "pixels from the bottom";
        // What was shown under the advert: the advert's half over the scene's.
        ASSERT_TRUE(renderer->hasCapture());
        const eng::Bitmap& shot = renderer->capture();
        auto px = [&](int x, int y) {
            return shot.pixels[static_cast<size_t>(y * shot.width + x)];
        };
        EXPECT_EQ(px(10, 100), (eng::Rgba8{255, 0, 255, 255}));
        EXPECT_EQ(px(100, 100), (eng::Rgba8{0x20, 0x40, 0x80, 255}));
        engine.input().setSource(nullptr);
    }
}

// The sandbox's interstitial in the window: shown over the game, deaf to a press beside
// its close control, closed by a press on it; then play goes on.
TEST(WindowLoop, TheSandboxInterstitialClosesFromItsCloseControl) {
    std::string error;
    auto window = openHiddenWindow(180, 320, error);
    if (!window) GTEST_SKIP() << "no window can be made here: " << error;
    {
        eng::Engine engine(hr::test::headlessConfig());
        hoop::app::AppOptions options;
        options.vsync = false;
        options.ads = "fill=1,latency=0.05,close=0,autoclose=0";
        eng::GlRenderer* renderer = hoop::app::attachWindow(engine, *window, options);
        ASSERT_NE(renderer, nullptr);
        engine.createObject("Main Camera").setTag("MainCamera");
        engine.find("Main Camera")->addComponent<eng::Camera>();
        auto parties = hoop::app::OutsideParties::start(options, engine, true, std::cerr);
        ASSERT_NE(parties, nullptr);
        host::ads::SandboxAdNetwork& network = *parties->network();
        auto ad = network.createInterstitial("window-test");
        ad->loadAd(host::ads::AdRequest::Builder().build());
        ASSERT_TRUE(waitUntil([&] { return ad->isLoaded(); }, 20s)) << "the sandbox never filled";
        ad->show();
        ASSERT_TRUE(waitUntil([&] { return network.fullScreen().closeAllowed; }, 20s));

        const eng::ScreenSize size = window->drawableSize();
        const eng::Rect close = hoop::app::SandboxAdsView::closeControl(size);
        auto click = [&](float x, float y) {  // screen pixels, bottom-left origin
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(x);
            e.button.y = static_cast<int>(static_cast<float>(size.height) - y);
            SDL_PushEvent(&e);
            e.type = SDL_MOUSEBUTTONUP;
            SDL_PushEvent(&e);
        };
        hoop::app::Suspension held = hoop::app::suspensionOf(*parties);
        int painted = 0;
        auto paint = held.paint;
        held.paint = [&](eng::Painter2D& p) {
            ++painted;
            paint(p);
        };
        int iteration = 0;
        bool stillUpAfterTheMiss = false;
        auto stop = [&] {
            ++iteration;
            if (iteration == 2) click(10, 10);  // beside the control
            if (iteration == 6) {
                stillUpAfterTheMiss = network.fullScreenShowing();
                click(close.x + close.width / 2, close.y + close.height / 2);
            }
            return iteration > 400;  // never closed: give up
        };
        EXPECT_EQ(hoop::app::runWindowedLoop(engine, *window, options, 3, held, stop), 3);
        EXPECT_TRUE(stillUpAfterTheMiss) << "a press beside the close control closed the ad";
        EXPECT_FALSE(network.fullScreenShowing());
        EXPECT_GE(painted, 5);
        EXPECT_EQ(engine.time().frameCount(), 3u) << "frames ran only once the ad was closed";
        engine.input().setSource(nullptr);
        parties.reset();
    }
}

// An Xvfb server on a display number nobody holds, for as long as this lives. `skip`
// says why there is none; `answered` that a client really got through (the socket
// appears before the server takes clients; on a loaded machine a game started in between
// would find no X11).
struct TestDisplay {
    explicit TestDisplay(const fs::path& dir) {
        int display = -1;
        for (int d = 140 + static_cast<int>(getpid() % 200), tries = 0; tries < 50; ++d, ++tries)
            if (!fs::exists("/tmp/.X" + std::to_string(d) + "-lock") &&
                !fs::exists("/tmp/.X11-unix/X" + std::to_string(d))) {
                display = d;
                break;
            }
        if (display < 0) {
            skip = "no free X display number";
            return;
        }
        name = ":" + std::to_string(display);
        server =
            std::make_unique<Child>(std::vector<std::string>{"/usr/bin/Xvfb", name, "-screen", "0",
                                                             "1080x1920x24", "-nolisten", "tcp"},
                                    std::vector<std::string>{}, dir / "xvfb.txt");
        const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(display);
        if (!server->started() || !waitUntil([&] { return fs::exists(socket); }, 20s)) {
            skip = "Xvfb cannot start here: " + readFile(dir / "xvfb.txt");
            return;
        }
        answered = waitUntil(
            [&] {
                return std::system(
                           ("DISPLAY=" + name + " xdotool getdisplaygeometry >/dev/null 2>&1")
                               .c_str()) == 0;
            },
            20s);
    }
    std::unique_ptr<Child> server;
    std::string name, skip;
    bool answered = false;
};

TEST_F(WindowSmoke, ScreenshotWithoutADisplayShowsTheGameScene) {
    const fs::path png = dir / "shot.png";
    // No X server and no Wayland: the screenshot falls back to SDL's offscreen driver.
    Child game(
        {HOOPRUSH_BINARY, "--screenshot", png.string(), "--frames", "150", "--size", "270x480",
         "--scene", "GameScene", "--seed", "1", "--ads", "off", "--data-dir",
         (dir / "data").string()},
        {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "HOOPRUSH_LOG=info", kNoLeakCheck},
        dir / "out.txt");
    ASSERT_TRUE(game.started());
    const int code = game.wait();
    const std::string out = readFile(dir / "out.txt");
    if (code == 3 && out.find("offscreen driver failed") != std::string::npos)
        GTEST_SKIP() << "no OpenGL without a display here: " << out;
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("scene \"GameScene\""), std::string::npos) << out;

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << "not a PNG: " << png;
    EXPECT_EQ(w, 270);
    EXPECT_EQ(h, 480);
    std::set<int> colours;
    for (int i = 0; i < w * h; i += 5)
        colours.insert(px[3 * i] << 16 | px[3 * i + 1] << 8 | px[3 * i + 2]);
    stbi_image_free(px);
    EXPECT_GT(colours.size(), 500u) << "a blank or flat picture";
}

// The picture files of a folder, by name.
std::vector<std::string> pictureNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".pixels") names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A first start finds the pictures the build painted beside the binary or beside the
// installed assets and paints none of them; one there that is damaged, stamped by
// another build or missing is painted (and kept in the data folder), and the start
// menu comes out the same, pixel for pixel, either way.
TEST_F(WindowSmoke, AFirstStartReadsTheBakedPicturesAndPaintsOnlyTheBadOnes) {
    // A start-menu screenshot of `exe` with a new data folder: what that start painted.
    auto firstStart = [&](const fs::path& exe, const std::string& run, std::string& png) {
        const fs::path data = dir / ("data-" + run), shot = dir / (run + ".png");
        Child game({exe.string(), "--screenshot", shot.string(), "--frames", "3", "--scene",
                    "StartScene", "--seed", "1", "--ads", "off", "--data-dir", data.string()},
                   {"SDL_VIDEODRIVER=offscreen", kNoLeakCheck}, dir / (run + ".txt"));
        EXPECT_TRUE(game.started());
        const int code = game.wait();
        const std::string out = readFile(dir / (run + ".txt"));
        if (code == hoop::app::kExitNoDisplay) return std::optional<std::vector<std::string>>();
        EXPECT_EQ(code, 0) << out;
        png = readFile(shot);
        EXPECT_FALSE(png.empty()) << out;
        return std::optional(pictureNames(data / "pictures"));
    };

    // The build painted them beside the binary it links.
    std::string built;
    auto paintedByBuilt = firstStart(HOOPRUSH_BINARY, "build-tree", built);
    if (!paintedByBuilt) GTEST_SKIP() << "no OpenGL window here";
    EXPECT_EQ(*paintedByBuilt, std::vector<std::string>{}) << "the build tree's start painted";

    // An install of its own: the same binary (a hard link, else a copy: either keeps its
    // build id), with what it bakes beside its assets' place.
    const fs::path bin = dir / "bin", pictures = dir / "share" / "hooprush" / "pictures";
    fs::create_directories(bin);
    std::error_code ec;
    fs::create_hard_link(HOOPRUSH_BINARY, bin / "hooprush", ec);
    if (ec) fs::copy_file(HOOPRUSH_BINARY, bin / "hooprush", ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::create_directories(pictures);
    std::ofstream(pictures / "gone-long-ago.pixels") << "a picture of an earlier build";
    Child bake({(bin / "hooprush").string(), "pictures", pictures.string()},
               {"HOOPRUSH_LOG=info", kNoLeakCheck}, dir / "bake.txt");
    ASSERT_TRUE(bake.started());
    ASSERT_EQ(bake.wait(), 0) << readFile(dir / "bake.txt");
    const std::vector<std::string> baked = pictureNames(pictures);
    ASSERT_GE(baked.size(), 3u) << readFile(dir / "bake.txt");
    EXPECT_EQ(std::count(baked.begin(), baked.end(), "gone-long-ago.pixels"), 0)
        << "an earlier build's file was left";
    EXPECT_NE(readFile(dir / "bake.txt").find(std::to_string(baked.size()) + " pictures"),
              std::string::npos)
        << readFile(dir / "bake.txt");

    std::string installed;
    auto paintedByInstalled = firstStart(bin / "hooprush", "installed", installed);
    ASSERT_TRUE(paintedByInstalled);
    EXPECT_EQ(*paintedByInstalled, std::vector<std::string>{}) << "the installed start painted";
    EXPECT_TRUE(installed == built) << "the baked pictures changed the start menu";

    // One cut short, one stamped by another build, one gone.
    fs::resize_file(pictures / baked[0], fs::file_size(pictures / baked[0]) / 2);
    {
        std::fstream f(pictures / baked[1], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(8 + 4);  // the header, the stamp's length: the stamp's first character
        f.put('#');
    }
    fs::remove(pictures / baked[2]);
    std::string mended;
    auto paintedByMended = firstStart(bin / "hooprush", "mended", mended);
    ASSERT_TRUE(paintedByMended);
    EXPECT_EQ(*paintedByMended, (std::vector<std::string>{baked[0], baked[1], baked[2]}))
        << "painted are exactly the bad ones";
    EXPECT_TRUE(mended == built) << "the pictures painted again look otherwise";
}

// For timing start-up from outside: the line comes once, after the first present, and
// only when asked for.
TEST_F(WindowSmoke, TheFirstPresentedFrameIsAnnouncedOnceWhenAsked) {
    for (const bool announce : {true, false}) {
        std::vector<std::string> args{HOOPRUSH_BINARY,
                                      "--scene",
                                      "StartScene",
                                      "--frames",
                                      "3",
                                      "--no-vsync",
                                      "--ads",
                                      "off",
                                      "--seed",
                                      "1",
                                      "--data-dir",
                                      (dir / "data").string()};
        if (announce) args.push_back("--announce-first-frame");
        const fs::path output = dir / (announce ? "announced.txt" : "quiet.txt");
        Child game(args, {"SDL_VIDEODRIVER=offscreen", "HOOPRUSH_LOG=info", kNoLeakCheck}, output);
        ASSERT_TRUE(game.started());
        const int code = game.wait();
        const std::string out = readFile(output);
        if (code == hoop::app::kExitNoDisplay) GTEST_SKIP() << "no OpenGL window here: " << out;
        ASSERT_EQ(code, 0) << out;
        EXPECT_EQ(countOf(out, "first-frame\n"), announce ? 1 : 0) << out;
        if (announce) {
            // Announced after the window showed the menu, not before it opened.
            EXPECT_LT(out.find("window: "), out.find("first-frame")) << out;
        }
    }
}

TEST_F(WindowSmoke, ASwipeInTheRealWindowThrowsABall) {
    if (!onPath("Xvfb") || !onPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs both)";
    TestDisplay x(dir);
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.answered) << "Xvfb never answered: " << readFile(dir / "xvfb.txt");
    const std::string& name = x.name;

    const fs::path events = dir / "events.jsonl";
    Child game({HOOPRUSH_BINARY, "--scene", "GameScene", "--seed", "1", "--ads", "off", "--frames",
                "3000", "--events", events.string(), "--data-dir", (dir / "data").string()},
               {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY=", kNoLeakCheck},
               dir / "game.txt");
    ASSERT_TRUE(game.started());
    const std::string xdo = "DISPLAY=" + name + " xdotool ";
    std::string window;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = capture(xdo + "search --name 'Hoop Rush' 2>/dev/null");
            return !window.empty() || !game.running();
        },
        10s))
        << "no window appeared";
    ASSERT_FALSE(window.empty()) << readFile(dir / "game.txt");
    window = window.substr(0, window.find('\n'));
    // The countdown has begun; play starts a little after it.
    ASSERT_TRUE(waitUntil([&] { return countOf(readFile(events), "\"countdown\"") > 0; }, 30s))
        << readFile(dir / "game.txt");
    const auto countdownSeen = std::chrono::steady_clock::now();
    const int countdownFrame = lastFrame(readFile(events));
    EXPECT_EQ(countOf(readFile(events), "\"throw\""), 0) << "a throw before any swipe";
    // Play has begun (the clock's first tick): the balls rest in the rack and take a finger.
    // Under the sanitizers on a busy machine a frame can take a good part of a second.
    ASSERT_TRUE(waitUntil([&] { return countOf(readFile(events), "\"clock\"") > 0; }, 120s))
        << "play never began:\n"
        << readFile(events);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - countdownSeen).count();
    const double framesPerSecond =
        std::max(1.0, (lastFrame(readFile(events)) - countdownFrame) / std::max(seconds, 0.1));

    // A flick from the middle of the rack up the court (window points, y down). Each step
    // lasts about three frames at the rate the game runs here, so the finger is seen down,
    // moving and up in separate frames however slow the frames are.
    const std::string w = " --window " + window + " ";
    const double step = std::clamp(3.0 / framesPerSecond, 0.05, 1.0);
    const std::string pause = " sleep " + std::to_string(step);
    std::string swipe = xdo + "mousemove" + w + "270 775 mousedown 1";
    for (int y : {735, 690, 640, 585, 530, 480})
        swipe += pause + " mousemove" + w + "270 " + std::to_string(y);
    swipe += pause + " mouseup 1";
    bool thrown = false;
    for (int attempt = 0; attempt < 4 && !thrown && game.running(); ++attempt) {
        ASSERT_EQ(std::system(swipe.c_str()), 0) << swipe;
        thrown = waitUntil([&] { return countOf(readFile(events), "\"throw\"") > 0; },
                           std::chrono::milliseconds(static_cast<int>(1000 + 2000 * step * 10)));
    }
    EXPECT_TRUE(thrown) << "no throw in the events:\n"
                        << readFile(events) << "\nthe game said:\n"
                        << readFile(dir / "game.txt");
    EXPECT_EQ(countOf(readFile(events), "\"throw\""), 1) << "one swipe, one throw";
    // The window closes cleanly on request.
    EXPECT_EQ(game.stop(), 0) << readFile(dir / "game.txt");
}

// A script's touches in the real window: through the start-up scene and the menu's play
// button into a game, a flick that throws, then the player's mouse again.
TEST_F(WindowSmoke, AnInputScriptPlaysInTheRealWindow) {
    if (!onPath("Xvfb") || !onPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs both)";
    TestDisplay x(dir);
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.answered) << "Xvfb never answered: " << readFile(dir / "xvfb.txt");
    const fs::path script = dir / "script.txt";
    {
        std::ofstream out(script);
        out << "tap-object PlayButton\nwait 6\nswipe-ball middle 0 -0.3 0.15\n";
    }
    const fs::path events = dir / "events.jsonl";
    Child game({HOOPRUSH_BINARY, "--input", script.string(), "--seed", "1", "--ads", "off",
                "--events", events.string(), "--data-dir", (dir / "data").string()},
               {"DISPLAY=" + x.name, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY=", kNoLeakCheck},
               dir / "game.txt");
    ASSERT_TRUE(game.started());
    const bool thrown =
        waitUntil([&] { return countOf(readFile(events), "\"event\":\"throw\"") > 0; }, 120s);
    const std::string log = readFile(events);
    EXPECT_TRUE(thrown) << "no throw in the events:\n"
                        << log << "\nthe game said:\n"
                        << readFile(dir / "game.txt");
    EXPECT_NE(log.find("\"name\":\"StartScene\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"name\":\"GameScene\""), std::string::npos) << log;
    EXPECT_EQ(game.stop(), 0) << readFile(dir / "game.txt");
}

}  // namespace
