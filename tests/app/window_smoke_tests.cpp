// The real binary with a real window. Offscreen (no X server): the screenshot run lands
// in the game scene and writes a picture of it. Under Xvfb: a swipe made with xdotool
// in the real window throws a ball.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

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

class WindowSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hooprush-window-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(WindowSmoke, ScreenshotWithoutADisplayShowsTheGameScene) {
    const fs::path png = dir / "shot.png";
    // No X server and no Wayland: the screenshot falls back to SDL's offscreen driver.
    Child game({HOOPRUSH_BINARY, "--screenshot", png.string(), "--frames", "150", "--size",
                "270x480", "--seed", "1", "--ads", "off", "--data-dir", (dir / "data").string()},
               {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, dir / "out.txt");
    ASSERT_TRUE(game.started());
    const int code = game.wait();
    const std::string out = readFile(dir / "out.txt");
    if (code == 3 && out.find("offscreen driver failed") != std::string::npos)
        GTEST_SKIP() << "no OpenGL without a display here: " << out;
    ASSERT_EQ(code, 0) << out;
    // Through the start-up scene into the game.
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

TEST_F(WindowSmoke, ASwipeInTheRealWindowThrowsABall) {
    if (!onPath("Xvfb") || !onPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs both)";
    // A display number nobody holds.
    int display = -1;
    for (int d = 140 + static_cast<int>(getpid() % 200), tries = 0; tries < 50; ++d, ++tries)
        if (!fs::exists("/tmp/.X" + std::to_string(d) + "-lock") &&
            !fs::exists("/tmp/.X11-unix/X" + std::to_string(d))) {
            display = d;
            break;
        }
    if (display < 0) GTEST_SKIP() << "no free X display number";
    const std::string name = ":" + std::to_string(display);
    Child xvfb({"/usr/bin/Xvfb", name, "-screen", "0", "1080x1920x24", "-nolisten", "tcp"}, {},
               dir / "xvfb.txt");
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(display);
    if (!xvfb.started() || !waitUntil([&] { return fs::exists(socket); }, 5s))
        GTEST_SKIP() << "Xvfb cannot start here: " << readFile(dir / "xvfb.txt");

    const fs::path events = dir / "events.jsonl";
    Child game({HOOPRUSH_BINARY, "--seed", "1", "--ads", "off", "--frames", "3000", "--events",
                events.string(), "--data-dir", (dir / "data").string()},
               {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY="}, dir / "game.txt");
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
    ASSERT_TRUE(waitUntil([&] { return countOf(readFile(events), "\"countdown\"") > 0; }, 10s))
        << readFile(dir / "game.txt");
    EXPECT_EQ(countOf(readFile(events), "\"throw\""), 0) << "a throw before any swipe";

    // A flick from the middle of the rack up the court (window points, y down), tried
    // again while the countdown may still hold the balls.
    const std::string w = " --window " + window + " ";
    const std::string swipe = xdo + "mousemove" + w + "270 775 mousedown 1 sleep 0.03 mousemove" +
                              w + "270 725 sleep 0.03 mousemove" + w +
                              "270 650 sleep 0.03 mousemove" + w + "270 560 sleep 0.03 mousemove" +
                              w + "270 480 mouseup 1";
    bool thrown = false;
    for (int attempt = 0; attempt < 6 && !thrown && game.running(); ++attempt) {
        std::this_thread::sleep_for(attempt == 0 ? 1500ms : 1000ms);
        ASSERT_EQ(std::system(swipe.c_str()), 0) << swipe;
        thrown = waitUntil([&] { return countOf(readFile(events), "\"throw\"") > 0; }, 1000ms);
    }
    EXPECT_TRUE(thrown) << "no throw in the events:\n" << readFile(events);
    EXPECT_EQ(countOf(readFile(events), "\"throw\""), 1) << "one swipe, one throw";
    // The window closes cleanly on request.
    EXPECT_EQ(game.stop(), 0) << readFile(dir / "game.txt");
}

}  // namespace
