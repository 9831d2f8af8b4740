#pragma once
// Drives an engine headless, frame by frame, on a virtual clock with scripted input.
//
//   class MyTest : public hr::test::SceneTest {};
//   TEST_F(MyTest, Something) {
//       auto& obj = engine.createObject("thing");
//       input.tap({540, 960});
//       step(2);
//       ASSERT_TRUE(runUntil([&] { return ...; }, 600));
//   }
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"

namespace hr::test {

inline eng::EngineConfig headlessConfig() {
    eng::EngineConfig c;
    c.assetsDir = HR_TEST_ASSETS_DIR;
    c.seed = 12345;
    return c;
}

class SceneTest : public ::testing::Test {
protected:
    explicit SceneTest(eng::EngineConfig config = headlessConfig()) : engine(std::move(config)) {
        engine.input().setSource(&input);
    }

    void step(int frames = 1) { engine.runFrames(frames); }
    // Frames until `done` holds (checked after each frame); fails the test after maxFrames.
    bool runUntil(const std::function<bool()>& done, int maxFrames) {
        return engine.runUntil(done, maxFrames);
    }
    // Runs whole frames covering `seconds` of real time on the virtual clock.
    void runRealSeconds(double seconds) {
        auto* clock = dynamic_cast<eng::VirtualClock*>(&engine.clock());
        double frame = clock ? clock->frameSeconds() : 1.0 / 60.0;
        step(static_cast<int>(std::llround(seconds / frame)));
    }

    eng::Engine engine;
    eng::ScriptedInput input;
};

}  // namespace hr::test
