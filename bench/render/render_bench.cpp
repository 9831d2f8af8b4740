// Frame time of the real game scene drawn by the GL renderer at 540 x 960, against a
// reference scene (one lit sphere of ~6 000 triangles over one textured quad). Software
// rendering (Mesa llvmpipe) scales with the cores it gets, so the figure that matters is
// the ratio. Each iteration is one engine frame (game logic, physics, the net's cloth,
// drawing, resolve), finished on the GPU (glFinish) and presented.
//
//   SDL_VIDEODRIVER=offscreen ./build/bench/bench/render/bench_render
//
// The game scenes are measured beside the reference: one context draws both, alternating
// blocks of frames, so that the two medians share the machine's load of the same minutes
// (measured one after the other, a busy machine moved the ratio by a fifth between runs).
// The reference also runs alone, for its own figures.
//
// Counters: median_ms and p99_ms of the frame times, draw_calls, triangles and
// hidden_boxes (boxes of the 3D picture left unshaded under opaque 2D panels) of one
// frame, allocs/frame in steady state, cpu_ms/frame (the CPU time of every thread of the
// process per measured frame: the rasterizer's threads and this one; it moves far less
// with the machine's load than the frame time does), shaded/pixel (fragments that passed
// the depth test in one frame, per pixel: the overdraw, which a software rasterizer pays
// for and which does not move with the machine's load; a single-sampled picture's copy
// into the window is drawn, one per pixel), reference_ms (the median of the reference's
// frames drawn in between) and x_reference (median_ms / reference_ms).
// Where the frame's wall time goes on this thread, as means per frame (they add up to the
// mean frame): update_ms (the game's logic and physics, up to the draw), draw_cpu_ms and
// draw_wait_ms (the renderer's own work on this thread, and its waits for the rasterizer's
// threads, up to the frame's end), finish_ms (glFinish and the present); ref_update_ms and
// the rest: the same for the reference frames drawn in between.
// The game scene runs as the app starts it (the start-up scene first, the sandbox ad
// network with its banner strip) and as played: after the countdown, a ball thrown every
// tenth of a second so all six are in the air, the net swinging; once more with the
// game-over panel up (the heaviest interface the scene shows).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "app/options.hpp"
#include "app/outside_parties.hpp"
#include "bench/support/alloc_counter.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "engine/render/gl/samples_passed.hpp"
#include "engine/render/light.hpp"
#include "engine/render/primitives.hpp"
#include "engine/render/renderers.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/court_layout.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/startup_scene.hpp"
#include "host/ads/sandbox_network.hpp"

namespace {

using namespace eng;

constexpr int kWarmUpFrames = 20;
constexpr int kMeasuredFrames = 240;

std::shared_ptr<Texture> stripes(Color a, Color b, int n, int band) {
    auto t = Texture::create(n, n);
    t->wrap = WrapMode::Repeat;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            t->setPixel(x, y, toRgba8(((x / band + y / band) % 2) ? a : b));
    return t;
}

MeshRenderer& add(Engine& e, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 at,
                  Vec3 scale = Vec3::one()) {
    Object& o = e.createObject(mesh->name);
    o.transform().setPosition(at);
    o.transform().setLocalScale(scale);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.setMaterial(std::move(mat));
    return r;
}

void addCamera(Engine& e, Vec3 at, Vec3 target) {
    Object& o = e.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition(at);
    o.transform().lookAt(target);
    o.addComponent<Camera>().fieldOfView = 55;
}

void addSun(Engine& e) {
    Object& o = e.createObject("Sun");
    o.transform().setEulerAngles({50, -30, 0});
    o.addComponent<DirectionalLight>();
}

void buildReference(Engine& e) {
    addCamera(e, {0, 0, -4}, {0, 0, 0});
    addSun(e);
    auto quadMat = Material::create("wall", Color::white());
    quadMat->mainTexture = stripes(Color::hex(0x3a6ea5), Color::hex(0x28507a), 256, 32);
    add(e, meshes::quad(8, 12), quadMat, {0, 0, 2});
    auto ballMat = Material::create("ball", Color::white());
    ballMat->mainTexture = stripes(Color::hex(0xff7a1a), Color::hex(0x301808), 256, 16);
    add(e, meshes::sphere(1, 64, 48), ballMat, {0, 0, 0});  // 6 016 triangles
}

// The game scene as the app builds it (start-up services, then the scene), played.
struct GameScene {
    Engine& engine;
    int next = 0;
    bool panel = false;

    std::unique_ptr<hoop::app::OutsideParties> parties;

    // The game scene as `--scene GameScene` starts it, with the long-lived services; the
    // sandbox ad network shows its banner strip (a quick fill, so the run need not wait).
    void build() {
        engine.addSystem<PhysicsWorld>();
        engine.addSystem<AudioSystem>(AudioMode::Null);
        hoop::registerScenes(engine);
        hoop::app::AppOptions options;
        options.ads = "fill=1,latency=0.05,video=5,autoclose=1";
        parties = hoop::app::OutsideParties::start(options, engine, false, std::cerr);
        hoop::startInScene(engine, hoop::kGameScene);
        engine.runUntil(
            [] {
                auto* g = hoop::TalGameController::data;
                return g && g->gameStatus == hoop::GameStatus::Status_Normal;
            },
            1200);
        engine.runUntil([&] { return parties->network()->banner().visible; }, 600);
        if (panel) game().overLayer->setActive(true);
    }
    static hoop::TalGameController& game() { return *hoop::TalGameController::data; }

    // Every tenth of a second the next ball goes up again, as the swipe control throws.
    void beforeFrame() {
        game().timeLeft = 40;  // a stage that never times out while we measure
        if (panel || engine.time().frameCount() % 6 != 0) return;
        eng::Object& ball = *game().balls[static_cast<size_t>(next++ % 6)];
        auto* rb = ball.getComponent<Rigidbody>();
        float dx = 0.05f * static_cast<float>(next % 5 - 2);
        float dy = 0.2f + 0.1f * static_cast<float>(next % 6);
        rb->setKinematic(true);
        ball.transform().setPosition(
            {dx * 2, hoop::court::kPickHeight, hoop::court::kFrontWallZ + 0.3f});
        rb->setKinematic(false);
        rb->addTorque({-60, 0, 0}, ForceMode::Force);
        rb->addForce({dx, 7.5f + 1.7f * dy, hoop::court::kSpeedZ}, ForceMode::Impulse);
        ball.getComponent<hoop::TalBall>()->shoot();
    }
};

// CPU time so far in milliseconds: of the whole process (CLOCK_PROCESS_CPUTIME_ID, all
// threads) or of this thread (CLOCK_THREAD_CPUTIME_ID).
double cpuClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(
        std::clamp(p * static_cast<double>(v.size() - 1), 0.0, static_cast<double>(v.size() - 1)));
    return v[i];
}

double msBetween(std::chrono::steady_clock::time_point from,
                 std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Added before the renderer, so that its late-frame call marks the end of the update (the
// renderer draws in its own, next) and its end-of-frame call the end of the drawing.
class PhaseClock : public System {
public:
    explicit PhaseClock(Engine& e) : System(e) {}
    void lateFrame() override {
        updateEnd = std::chrono::steady_clock::now();
        updateEndCpu = cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
    }
    void endFrame() override {
        drawEnd = std::chrono::steady_clock::now();
        drawEndCpu = cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
    }
    std::chrono::steady_clock::time_point updateEnd, drawEnd;
    double updateEndCpu = 0, drawEndCpu = 0;
};

// Sums of a scene's frames by phase, in milliseconds (see the counters above).
struct Phases {
    double update = 0, drawCpu = 0, drawWait = 0, finish = 0;
    int frames = 0;
    void count(benchmark::State& state, const char* prefix) const {
        const double n = std::max(frames, 1);
        const std::string p = prefix;
        state.counters[p + "update_ms"] = update / n;
        state.counters[p + "draw_cpu_ms"] = drawCpu / n;
        state.counters[p + "draw_wait_ms"] = drawWait / n;
        state.counters[p + "finish_ms"] = finish / n;
    }
};

// One scene drawn on the shared context: its engine with the GL renderer, and what runs
// before each of its frames.
struct SceneRun {
    std::unique_ptr<Engine> engine;
    GlRenderer* renderer = nullptr;
    PhaseClock* clock = nullptr;
    std::unique_ptr<GameScene> game;
    Phases phases;

    void frame() {
        if (game) game->beforeFrame();
        engine->frame();
    }
    // One frame, finished and presented: its wall time in milliseconds.
    double timedFrame(GlContext& context) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        glFinish();
        context.swapBuffers();
        const double ms = msBetween(t0, std::chrono::steady_clock::now());
        const double update = msBetween(t0, clock->updateEnd);
        const double draw = msBetween(clock->updateEnd, clock->drawEnd);
        const double drawCpu = clock->drawEndCpu - clock->updateEndCpu;
        phases.update += update;
        phases.drawCpu += drawCpu;
        phases.drawWait += draw - drawCpu;
        phases.finish += ms - update - draw;
        ++phases.frames;
        return ms;
    }
};

// kind: 0 the reference, 1 the game scene in play, 2 the game scene under its game-over panel.
std::unique_ptr<SceneRun> makeScene(int kind, std::int64_t msaa, GlContext& context,
                                    std::string& error) {
    auto run = std::make_unique<SceneRun>();
    EngineConfig config;
    config.assetsDir = HR_ASSETS_DIR;
    config.seed = 7;
    run->engine = std::make_unique<Engine>(config);
    Engine& engine = *run->engine;
    engine.setScreenSize(context.drawableSize());
    GlRendererOptions options;
    options.msaaSamples = static_cast<int>(msaa);  // kMsaaAuto or forced
    run->clock = &engine.addSystem<PhaseClock>();
    run->renderer = &engine.addSystem<GlRenderer>(options);
    if (!run->renderer->ok()) {
        error = run->renderer->error();
        return nullptr;
    }
    if (kind == 0) {
        buildReference(engine);
    } else {
        run->game.reset(new GameScene{engine});
        run->game->panel = kind == 2;
        run->game->build();
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
        run->timedFrame(context);
    run->phases = {};  // the measured frames only
    return run;
}

// The game scenes alternate blocks of this many frames with the reference scene, drawn on
// the same context: both medians then come from the same minutes of a machine whose load
// moves from one second to the next, and their ratio with them.
constexpr int kInterleavedBlock = 20;

void runScene(benchmark::State& state, int kind, const char* name) {
    const bool reference = kind == 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlContextOptions o;
    o.hidden = true;
    o.vsync = false;
    o.width = 540;
    o.height = 960;
    o.highDpi = false;
    std::string error;
    auto context = GlContext::create(o, error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        eng::log::setStderrLevel(eng::LogLevel::Warning);
        // The reference is built first, as a game scene's run would find it.
        std::unique_ptr<SceneRun> beside;
        if (!reference && !(beside = makeScene(0, state.range(0), *context, error))) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::unique_ptr<SceneRun> measured = makeScene(kind, state.range(0), *context, error);
        if (!measured) {
            state.SkipWithError(error.c_str());
            return;
        }
        Engine& engine = *measured->engine;
        GlRenderer& renderer = *measured->renderer;
        std::vector<double> ms, besideMs;
        ms.reserve(kMeasuredFrames);
        besideMs.reserve(kMeasuredFrames + kInterleavedBlock);
        double cpuMs = 0;
        std::uint64_t allocations = 0;
        for (auto _ : state) {
            if (beside && ms.size() % kInterleavedBlock == 0) {
                state.PauseTiming();
                for (int i = 0; i < kInterleavedBlock; ++i)
                    besideMs.push_back(beside->timedFrame(*context));
                state.ResumeTiming();
            }
            hr::bench::AllocCounter allocs;
            const double cpu0 = cpuClockMs(CLOCK_PROCESS_CPUTIME_ID);
            ms.push_back(measured->timedFrame(*context));
            cpuMs += cpuClockMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
            allocations += allocs.count();
        }
        const double frames = static_cast<double>(std::max<size_t>(ms.size(), 1));
        // Read before a counter is added: a new entry in the counters' map allocates.
        state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
        state.counters["cpu_ms/frame"] = cpuMs / frames;
        // One more frame under an occlusion query: the fragments that passed the depth test
        // (those a software rasterizer shades), per pixel of the picture: the overdraw.
        {
            const GLuint samples = eng::gl::samplesPassed([&] { measured->frame(); });
            context->swapBuffers();
            const ScreenSize px = engine.screen();
            state.counters["shaded/pixel"] =
                static_cast<double>(samples) / (static_cast<double>(px.width) * px.height);
        }
        // HR_BENCH_SCREENSHOT=dir: one more frame, written as <dir>/<scene>_msaa<N>.png.
        if (const char* dir = std::getenv("HR_BENCH_SCREENSHOT")) {
            renderer.requestCapture();
            engine.frame();
            render::writePng(std::string(dir) + "/" + name + "_msaa" +
                                 std::to_string(renderer.msaaSamples()) + ".png",
                             renderer.capture());
        }
        double median = percentile(ms, 0.5);
        state.counters["median_ms"] = median;
        state.counters["p99_ms"] = percentile(ms, 0.99);
        state.counters["draw_calls"] = renderer.stats().drawCalls;
        state.counters["triangles"] = renderer.stats().triangles;
        state.counters["hidden_boxes"] = renderer.stats().hiddenBoxes;
        state.counters["msaa"] = renderer.msaaSamples();
        measured->phases.count(state, "");
        if (beside) {
            beside->phases.count(state, "ref_");
            const double besideMedian = percentile(besideMs, 0.5);
            state.counters["reference_ms"] = besideMedian;
            if (besideMedian > 0) state.counters["x_reference"] = median / besideMedian;
        }
    }
}

void BM_ReferenceSphereOverQuad(benchmark::State& state) {
    runScene(state, 0, "reference");
}
void BM_GameScenePlaying(benchmark::State& state) {
    runScene(state, 1, "game");
}
void BM_GameSceneGameOverPanel(benchmark::State& state) {
    runScene(state, 2, "game_over");
}

// msaa:-1 is the renderer's own choice (none on llvmpipe), msaa:4 forces 4x.
#define HR_RENDER_BENCH(fn)           \
    BENCHMARK(fn)                     \
        ->ArgName("msaa")             \
        ->Arg(kMsaaAuto)              \
        ->Arg(4)                      \
        ->Iterations(kMeasuredFrames) \
        ->Unit(benchmark::kMillisecond)
HR_RENDER_BENCH(BM_ReferenceSphereOverQuad);
HR_RENDER_BENCH(BM_GameScenePlaying);
HR_RENDER_BENCH(BM_GameSceneGameOverPanel);

}  // namespace
