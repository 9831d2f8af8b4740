// The window's input rules (SDL events in, one InputFrame out), the window's error
// messages, and the windowed loop on an offscreen window.
#include <cstdlib>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/platform/game_window.hpp"
#include "engine/platform/window_host.hpp"
#include "tests/render/sdl_video.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using namespace eng;

// Coordinates are window points with y down, as SDL reports them. The default `which` of 0 stands
// for a real mouse, as opposed to SDL_TOUCH_MOUSEID.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1 with y down, not as points.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event keyUp(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = k;
    return e;
}
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class InputRules : public ::testing::Test {
protected:
    // A high-DPI window: 540 x 960 points, 1080 x 1920 pixels.
    PointerMapping map{{540, 960}, {1080, 1920}};
    // Lives for the whole test, as it has to remember between events which button or finger holds
    // the pointer.
    SdlEventTranslator tr;
    InputFrame f;
    // Starts the next frame on the same InputFrame: one-frame flags such as pointerDown are
    // cleared, while pointerHeld, the position and quit stay.
    void next() { SdlEventTranslator::beginFrame(f); }
    void feed(const SDL_Event& e) { tr.handle(e, map, f); }
};

TEST_F(InputRules, MouseIsThePointerInPixelsFromTheBottomLeft) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    EXPECT_TRUE(f.pointerDown);
    EXPECT_TRUE(f.pointerHeld);
    // Two pixels per point: x is 10 * 2 = 20, and 20 points down is 40 pixels below the top, so y
    // is 1920 - 40 = 1880.
    EXPECT_EQ(f.pointerPosition, (Vec2{20, 1920 - 40}));
    next();
    EXPECT_FALSE(f.pointerDown);
    EXPECT_TRUE(f.pointerHeld) << "held survives the frame";
    feed(mouseMotion(270, 480));
    EXPECT_EQ(f.pointerPosition, (Vec2{540, 960}));
    next();
    feed(mouseButton(SDL_MOUSEBUTTONUP, 540, 960));
    EXPECT_TRUE(f.pointerUp);
    EXPECT_FALSE(f.pointerHeld);
    // The release carries a position too: the bottom-right corner in points, (540, 960), becomes x
    // = 1080 and y = 1920 - 1920 = 0.
    EXPECT_EQ(f.pointerPosition, (Vec2{1080, 0}));
}

TEST_F(InputRules, PressAndReleaseInOneFrameAreBothSeen) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1));
    feed(mouseButton(SDL_MOUSEBUTTONUP, 1, 1));
    EXPECT_TRUE(f.pointerDown);
    EXPECT_TRUE(f.pointerUp);
    // Held shows the state after the last event, so a quick click is visible only through the two
    // edge flags.
    EXPECT_FALSE(f.pointerHeld);
}

TEST_F(InputRules, OtherButtonsAndTouchEchoesAreIgnored) {
    // handle() returns false for an event it makes no use of, and the frame must then stay
    // untouched.
    EXPECT_FALSE(tr.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT), map, f));
    // SDL also sends mouse events made from touches, marked with this id. Taking them would count
    // one tap twice, as finger and as mouse.
    EXPECT_FALSE(tr.handle(
        mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), map, f));
    EXPECT_FALSE(tr.handle(mouseMotion(5, 5, SDL_TOUCH_MOUSEID), map, f));
    EXPECT_FALSE(tr.handle(mouseButton(SDL_MOUSEBUTTONUP, 1, 1), map, f)) << "an up without a down";
    EXPECT_FALSE(f.pointerDown);
    EXPECT_FALSE(f.pointerUp);
}

TEST_F(InputRules, TheFirstFingerIsThePointer) {
    feed(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    EXPECT_TRUE(f.pointerDown);
    // x is 0.5 * 1080 = 540; y is a quarter down from the top, 1920 - 0.25 * 1920 = 1440.
    EXPECT_EQ(f.pointerPosition, (Vec2{540, 1440}));
    next();
    feed(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger
    feed(finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    EXPECT_FALSE(f.pointerDown);
    EXPECT_EQ(f.pointerPosition, (Vec2{540, 1440}));
    feed(finger(SDL_FINGERMOTION, 7, 0.0f, 1.0f));
    EXPECT_EQ(f.pointerPosition, (Vec2{0, 0}));
    // Finger 8 never became the pointer, so lifting it must not release what finger 7 holds.
    feed(finger(SDL_FINGERUP, 8, 0, 0));
    EXPECT_TRUE(f.pointerHeld);
    feed(finger(SDL_FINGERUP, 7, 1.0f, 0.0f));
    EXPECT_TRUE(f.pointerUp);
    EXPECT_FALSE(f.pointerHeld);
    // The lift moves the pointer as well: (1, 0) is the top-right corner, so y is the full 1920.
    EXPECT_EQ(f.pointerPosition, (Vec2{1080, 1920}));
}

TEST_F(InputRules, KeysAndWindowEvents) {
    feed(keyUp(SDLK_ESCAPE));
    EXPECT_TRUE(f.escapeUp);
    feed(keyUp(SDLK_F1));
    EXPECT_TRUE(f.devOverlayKey);
    EXPECT_FALSE(tr.handle(keyUp(SDLK_a), map, f));
    next();
    EXPECT_FALSE(f.escapeUp);
    EXPECT_FALSE(f.devOverlayKey);
    feed(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    // A resize is kept in the translator rather than in the InputFrame.
    EXPECT_TRUE(tr.resized());
    EXPECT_FALSE(f.quit);
    feed(windowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(f.quit);
    next();
    EXPECT_TRUE(f.quit) << "quitting is for good";
}

// ---------------------------------------------------------------- the window itself

WindowOptions offscreen() {
    // A small hidden window on a driver that needs no display. Without vsync, presenting does not
    // wait for a screen refresh.
    WindowOptions o;
    o.hidden = true;
    o.width = 54;
    o.height = 96;
    o.vsync = false;
    o.videoDriver = "offscreen";
    return o;
}

TEST(GameWindowErrors, NoDisplayIsAClearMessage) {
    // SDL picks its driver when video starts, so a bad driver name can only be tried while video
    // is not yet running in the process.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "SDL's video already runs in this process (ctest runs each test alone)";
    WindowOptions o = offscreen();
    o.videoDriver = "no-such-driver";
    std::string error;
    EXPECT_EQ(GameWindow::open(o, error), nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_NE(error.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << error;
}

// Without a display SDL falls back to its invisible offscreen driver by itself; the
// player's window must then fail as "no display" instead of running unseen.
TEST(GameWindowErrors, AVisibleWindowWithoutADisplayIsRefused) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "SDL's video already runs in this process (ctest runs each test alone)";
    // With all three unset, neither a display nor a driver chosen by the environment is left for
    // SDL to use.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    hr::test::keepVideoLoaded();  // SDL picks its fallback driver here, as a player's run would
    WindowOptions o = offscreen();
    // No driver is named and the window is to be seen, as in a player's run; the second half of
    // the test names the driver and expects no refusal.
    o.videoDriver.clear();
    o.hidden = false;
    std::string error;
    EXPECT_EQ(GameWindow::open(o, error), nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;

    o.videoDriver = "offscreen";  // asked for: an invisible window is what is wanted
    auto w = GameWindow::open(o, error);
    if (!w) GTEST_SKIP() << "no offscreen context here: " << error;
    EXPECT_EQ(w->context().videoDriver(), "offscreen");
}

// Run in a child process: Mesa remembers the version override for as long as its driver
// stays loaded, and the child leaves without the leak check of a sanitised build (the
// driver it unloads keeps a few bytes).
TEST(GameWindowErrors, AnOldOpenGlIsNamedInTheMessage) {
    // Carries the child's message to the parent: after fork() the two have separate memory, so the
    // string itself cannot be shared.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);  // Mesa pretends to offer only 3.0
        std::string error;
        auto w = GameWindow::open(offscreen(), error);
        // A marker for the parent: the window opened although the override asked for 3.0, so there
        // is no message to check and the test is skipped.
        if (w) error = "opened";
        ssize_t written = write(fds[1], error.data(), error.size());
        // _exit leaves without running exit handlers or flushing the test output buffers copied by
        // fork, which could otherwise print twice.
        _exit(written == static_cast<ssize_t>(error.size()) ? 0 : 1);
    }
    // The parent's copy of the write end must be closed, or read() would never report the end of
    // the pipe and the loop below would wait for ever.
    close(fds[1]);
    std::string error;
    char buf[512];
    // A message may come in pieces of up to 512 bytes; 0 means the child has closed its end, and
    // an error ends the loop too.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        error.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Reaps the child once the pipe is drained. Waiting first could hang if the child were blocked
    // on a full pipe.
    waitpid(child, &status, 0);
    if (error == "opened") GTEST_SKIP() << "this driver ignores MESA_GL_VERSION_OVERRIDE";
    if (error.find("no display") != std::string::npos) GTEST_SKIP() << error;
    EXPECT_NE(error.find("OpenGL 3.3 core is needed"), std::string::npos) << error;
    EXPECT_NE(error.find("3.0"), std::string::npos) << error;
}

TEST(GameWindowLoop, RunsFramesPresentsAndQuitsWhenTheWindowCloses) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    hr::test::keepVideoLoaded();
    std::string error;
    auto window = GameWindow::open(offscreen(), error);
    if (!window) GTEST_SKIP() << "no window can be made here: " << error;
    {
        // The engine lives in an inner scope so that it is destroyed before the window it is
        // attached to.
        Engine engine(hr::test::headlessConfig());
        window->attach(engine);
        EXPECT_EQ(engine.screen(), window->drawableSize());
        // The engine starts headless; attaching the window is what changes its host.
        EXPECT_FALSE(engine.host().isHeadless());
        // The last argument caps the number of frames, and the return value is how many ran.
        EXPECT_EQ(runWindowed(engine, *window, 3), 3);
        EXPECT_EQ(engine.time().frameCount(), 3u);
        EXPECT_GT(engine.time().unscaledTime(), 0) << "the wall clock drives the frames";

        SDL_Event quit{};
        quit.type = SDL_QUIT;
        // Queued before the loop starts, so the first frame already sees it and 1 of the 100
        // allowed frames runs.
        SDL_PushEvent(&quit);
        EXPECT_EQ(runWindowed(engine, *window, 100), 1)
            << "the frame that saw the close is the last";
        EXPECT_TRUE(engine.quitRequested());
        // Detaches the input source while engine and window both still exist.
        engine.input().setSource(nullptr);
    }
    // The host outlives a closed window quietly.
    auto host = std::make_unique<WindowHost>(std::weak_ptr<GlContext>());
    // Capturing starts before the call that logs. The host holds an empty weak pointer, which is
    // how a window already gone looks to it.
    LogCapture log;
    host->moveTaskToBack();
    EXPECT_TRUE(log.contains("window is closed"));
}

}  // namespace
