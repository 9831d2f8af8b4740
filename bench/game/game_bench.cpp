// The game scene headless: one frame with all six balls in the air (physics, the net,
// the game logic, the UI, routines and tweens), with the basket still (stage 1) and
// sliding at its top speed (the later stages); the same bodies stepped by plain Bullet
// as the reference; and a whole autoplayed game.
//
// Compare figures only within one run (scripts/bench writes them to docs/performance.md).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/options.hpp"
#include "app/outside_parties.hpp"
#include "bench/game/raw_bullet_court.hpp"
#include "bench/support/alloc_counter.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/config/table_check.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/ball_scene.hpp"
#include "game/scenes/ball_trail.hpp"
#include "game/scenes/basket_feedback.hpp"
#include "game/scenes/court_layout.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/start_scene.hpp"
#include "game/scenes/startup_scene.hpp"

namespace {

using Clock = std::chrono::steady_clock;

eng::EngineConfig benchConfig() {
    eng::EngineConfig c;
    c.assetsDir = HR_BENCH_ASSETS_DIR;  // the real stage and ball tables
    return c;
}

struct Game {
    eng::Engine engine{benchConfig()};
    Game() {
        eng::log::setStderrLevel(eng::LogLevel::Warning);
        engine.addSystem<eng::PhysicsWorld>();
        engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        if (auto fault = hoop::validateTables(engine.resources())) {
            std::fprintf(stderr, "game_bench: %s\n", fault->c_str());
            std::exit(1);
        }
        hoop::registerScenes(engine);
        {
            eng::Engine::BuildScope scope(engine);
            hoop::buildPersistentServices(engine);
        }
        engine.time().setTimeScale(hoop::TalGameConfig::s_Instance->gameTimeScale);
        engine.loadSceneNow(hoop::kGameScene);
    }
    hoop::TalGameController& game() { return *hoop::TalGameController::data; }
};

// Throws a resting ball as the swipe control would (held at the pick height, then the
// impulse and the backspin).
void throwBall(eng::Object& ball, float dx, float dy) {
    auto* rb = ball.getComponent<eng::Rigidbody>();
    rb->setKinematic(true);
    ball.transform().setPosition(
        {dx * 2, hoop::court::kPickHeight, hoop::court::kFrontWallZ + 0.3f});
    rb->setKinematic(false);
    rb->addTorque({-60, 0, 0}, eng::ForceMode::Force);
    rb->addForce({dx, 7.5f + 1.7f * dy, hoop::court::kSpeedZ}, eng::ForceMode::Impulse);
    ball.getComponent<hoop::TalBall>()->shoot();
}

constexpr float kTopBasketSpeed = 1.0f;  // the slide's speed from stage 8 on

// The throw of the n-th ball of the keep-throwing loops below: its sideways offset
// and its upward share, as the swipe control would read them.
struct Throw {
    float dx, dy;
};
Throw nthThrow(int n) {
    return {0.05f * static_cast<float>(n % 5 - 2), 0.2f + 0.1f * static_cast<float>(n % 6)};
}

void BM_GameSceneFrameSixBallsMoving(benchmark::State& state) {
    Game g;
    g.engine.runUntil([&] { return g.game().gameStatus == hoop::GameStatus::Status_Normal; }, 600);
    g.game().timeLeft = 1 << 30;  // a stage that never times out while we measure
    if (state.range(0) != 0) {
        g.game().basketSpeed = kTopBasketSpeed;
        g.game().basketMove = true;
    }
    int next = 0;
    auto keepThrowing = [&] {
        // Every tenth of a second the next ball goes up again, so all six are always moving.
        if (g.engine.time().frameCount() % 6 != 0) return;
        auto& b = g.game().balls[static_cast<size_t>(next++ % 6)];
        const Throw t = nthThrow(next);
        throwBall(*b, t.dx, t.dy);
    };
    for (int i = 0; i < 600; ++i) {  // warm up: every path once, vectors grown
        keepThrowing();
        g.engine.frame();
    }
    std::vector<double> times;
    times.reserve(1 << 20);
    auto* world = eng::PhysicsWorld::of(g.engine);
    const std::uint64_t stepsBefore = world->stepCount();
    hr::bench::AllocCounter allocs;
    std::uint64_t thrown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Throwing allocates nothing either, but keep it out of the frame's time.
        keepThrowing();
        ++thrown;
        state.ResumeTiming();
        auto t0 = Clock::now();
        g.engine.frame();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    // Read before the counters below are written: adding them to the map allocates.
    const benchmark::Counter framesAllocs = allocs.perIteration(state);
    std::sort(times.begin(), times.end());
    auto pct = [&](double p) {
        return times[static_cast<size_t>(p * static_cast<double>(times.size() - 1))];
    };
    state.counters["median_us"] = pct(0.5);
    state.counters["p99_us"] = pct(0.99);
    state.counters["allocs/frame"] = framesAllocs;
    state.counters["steps/frame"] =
        static_cast<double>(world->stepCount() - stepsBefore) / static_cast<double>(times.size());
    benchmark::DoNotOptimize(thrown);
}
BENCHMARK(BM_GameSceneFrameSixBallsMoving)->ArgName("sliding")->Arg(0)->Arg(1)->Iterations(20000);

// The same frame with the basket feedback firing: a ball thrown to score every `every`
// frames (15: a basket every quarter of a second, six balls in play, some always in the
// net; 45: one every three quarters, closer to a quick player), each with its popup, the
// net's push, the chime and a trail, and the stage's target reached again every few
// seconds (the target tile's mark). With the feedback off, the same game: what the
// effects themselves cost.
void BM_GameSceneFrameWithFeedback(benchmark::State& state) {
    Game g;
    g.engine.runUntil([&] { return g.game().gameStatus == hoop::GameStatus::Status_Normal; }, 600);
    g.game().timeLeft = 1 << 30;
    eng::Object* effects = g.engine.find(hoop::names::kBasketFeedback);
    auto* feedback = effects->getComponent<hoop::BasketFeedback>();
    if (state.range(0) == 0) effects->setActive(false);
    int next = 0;
    std::uint64_t frame = 0;
    // As a finger does it: the ball is held still at the pick point for a few frames
    // (pushing the resting ones aside), then let go with a clean flick from the middle, a
    // little off one way or the other.
    eng::Object* held = nullptr;
    constexpr std::uint64_t kHoldFrames = 8;
    auto keepScoring = [&] {
        ++frame;
        if (frame % 200 == 0) g.game().targetScore = g.game().score + 4;
        const auto every = static_cast<std::uint64_t>(state.range(1));
        if (frame % every == 0) {
            held = g.game().balls[static_cast<size_t>(next++ % 6)].get();
            held->getComponent<eng::Rigidbody>()->setKinematic(true);
            held->transform().setPosition({0, hoop::court::kPickHeight, hoop::court::kPickZ});
        } else if (held && frame % every == kHoldFrames) {
            const float dx = 0.01f * static_cast<float>(next % 3 - 1);
            const float dy =
                hoop::AutoPlayer::kIdealFlick + 0.02f * static_cast<float>(next % 4 - 2);
            auto* rb = held->getComponent<eng::Rigidbody>();
            rb->setKinematic(false);
            rb->addTorque({-60, 0, 0}, eng::ForceMode::Force);
            rb->addForce({dx, 7.5f + 1.7f * dy, hoop::court::kSpeedZ}, eng::ForceMode::Impulse);
            held->getComponent<hoop::TalBall>()->shoot();
            held = nullptr;
        }
    };
    for (int i = 0; i < 600; ++i) {
        keepScoring();
        g.engine.frame();
    }
    std::vector<double> times;
    times.reserve(1 << 20);
    const int scoreBefore = g.game().GetFieldGoalCount();
    int trailed = 0, popped = 0, marks = 0;
    bool wasMarked = feedback->targetMarked();
    hr::bench::AllocCounter allocs;
    for (auto _ : state) {
        state.PauseTiming();
        keepScoring();
        state.ResumeTiming();
        auto t0 = Clock::now();
        g.engine.frame();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        state.PauseTiming();
        if (feedback->trail->segments() > 0) ++trailed;
        for (const auto& p : feedback->popups)
            if (p.live && p.age <= g.engine.time().unscaledDeltaTime()) ++popped;
        if (feedback->targetMarked() && !wasMarked) ++marks;
        wasMarked = feedback->targetMarked();
        state.ResumeTiming();
    }
    const benchmark::Counter framesAllocs = allocs.perIteration(state);
    std::sort(times.begin(), times.end());
    auto pct = [&](double p) {
        return times[static_cast<size_t>(p * static_cast<double>(times.size() - 1))];
    };
    const double n = static_cast<double>(times.size());
    state.counters["median_us"] = pct(0.5);
    state.counters["p99_us"] = pct(0.99);
    state.counters["allocs/frame"] = framesAllocs;
    state.counters["baskets/100f"] = 100.0 * (g.game().GetFieldGoalCount() - scoreBefore) / n;
    state.counters["popups/100f"] = 100.0 * popped / n;
    state.counters["trail_frames_%"] = 100.0 * trailed / n;
    state.counters["target_marks"] = marks;
}
BENCHMARK(BM_GameSceneFrameWithFeedback)
    ->ArgNames({"effects", "every"})
    ->Args({0, 15})
    ->Args({1, 15})
    ->Args({0, 45})
    ->Args({1, 45})
    ->Iterations(20000);

// The reference: the game scene's bodies in a plain Bullet world, one step of 0.02 s
// per iteration, the balls thrown on the same schedule as above (a throw every six
// frames is one every seven steps at the play speed).
void BM_RawBulletStepSameBodies(benchmark::State& state) {
    Game g;
    g.engine.runUntil([&] { return g.game().gameStatus == hoop::GameStatus::Status_Normal; }, 600);
    hr::bench::RawBulletCourt raw(g.engine, hoop::names::kBasket);
    if (state.range(0) != 0) raw.setBasketSpeed(kTopBasketSpeed);
    int next = 0, step = 0;
    auto keepThrowing = [&] {
        if (step++ % 7 != 0) return;
        const size_t i = static_cast<size_t>(next++ % 6);
        const Throw t = nthThrow(next);
        raw.throwBall(i, {t.dx * 2, hoop::court::kPickHeight, hoop::court::kFrontWallZ + 0.3f},
                      {t.dx, 7.5f + 1.7f * t.dy, hoop::court::kSpeedZ});
    };
    for (int i = 0; i < 700; ++i) {
        keepThrowing();
        raw.step(0.02f);
    }
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        keepThrowing();
        state.ResumeTiming();
        auto t0 = Clock::now();
        raw.step(0.02f);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p99_us"] =
        times[static_cast<size_t>(0.99 * static_cast<double>(times.size() - 1))];
    state.counters["balls"] = static_cast<double>(raw.ballCount());
    state.counters["static_objects"] = raw.staticObjects();
}
BENCHMARK(BM_RawBulletStepSameBodies)->ArgName("sliding")->Arg(0)->Arg(1)->Iterations(20000);

// A whole game, autoplayed through scripted swipes until game over, headless: nothing
// draws its frames.
void BM_AutoplayWholeGame(benchmark::State& state) {
    double gameSeconds = 0, realSeconds = 0, wall = 0;
    int frames = 0;
    for (auto _ : state) {
        Game g;
        g.engine.setFramesSeen(false);  // as `hooprush --headless` runs it
        eng::ScriptedInput input;
        g.engine.input().setSource(&input);
        auto& player = g.engine.createObject("AutoPlayer").addComponent<hoop::AutoPlayer>();
        player.input = &input;
        g.engine.dontDestroyOnLoad(player.object());
        auto t0 = Clock::now();
        g.engine.runUntil([&] { return g.game().gameStatus == hoop::GameStatus::Status_Over; },
                          60 * 60 * 30);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        gameSeconds += g.engine.time().time();
        realSeconds += g.engine.time().unscaledTime();
        frames += static_cast<int>(g.engine.time().frameCount());
    }
    state.counters["played_real_s"] = realSeconds / static_cast<double>(state.iterations());
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["wall_s"] = wall / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = realSeconds / wall;
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutoplayWholeGame)->Iterations(3)->Unit(benchmark::kMillisecond);

// Heap allocations per steady frame in each scene, headless, with the sandbox ad network
// running as the app runs it (its banner up, its events queued to the main loop): the
// scene as `--scene NAME` starts it, given ten seconds to settle, then 600 frames counted.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    const char* const scenes[] = {hoop::kStartScene, hoop::kBallScene, hoop::kGameScene};
    const char* scene = scenes[state.range(0)];
    double perFrame = 0;
    for (auto _ : state) {
        eng::Engine engine{benchConfig()};
        eng::log::setStderrLevel(eng::LogLevel::Error);
        engine.addSystem<eng::PhysicsWorld>();
        engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        hoop::registerScenes(engine);
        hoop::app::AppOptions options;
        options.ads = "fill=1,latency=0.05,video=5,autoclose=1";
        auto parties = hoop::app::OutsideParties::start(options, engine, false, std::cerr);
        hoop::startInScene(engine, scene);
        engine.runFrames(600);
        if (auto* game = hoop::TalGameController::data) game->timeLeft = 1 << 30;
        hr::bench::AllocCounter allocs;
        constexpr int kFrames = 600;
        engine.runFrames(kFrames);
        perFrame = static_cast<double>(allocs.count()) / kFrames;
    }
    state.SetLabel(scene);
    state.counters["allocs/frame"] = perFrame;
}
BENCHMARK(BM_SteadyFrameAllocations)
    ->ArgName("scene")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Resident memory across replays: the game scene loaded again and played for five
// seconds, 100 times after ten to settle (pools, caches, the first paint of each look).
long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_ReplayMemoryGrowth(benchmark::State& state) {
    constexpr int kSettle = 10, kReplays = 100;
    long before = 0, after = 0;
    for (auto _ : state) {
        Game g;
        auto replay = [&] {
            g.engine.loadSceneNow(hoop::kGameScene);
            g.engine.runFrames(300);
        };
        for (int i = 0; i < kSettle; ++i)
            replay();
        before = residentKiB();
        for (int i = 0; i < kReplays; ++i)
            replay();
        after = residentKiB();
    }
    state.counters["replays"] = kReplays;
    state.counters["rss_before_kib"] = static_cast<double>(before);
    state.counters["rss_growth_kib"] = static_cast<double>(after - before);
}
BENCHMARK(BM_ReplayMemoryGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
