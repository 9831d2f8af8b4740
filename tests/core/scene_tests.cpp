// Scenes by name: deferred loads, survivors, background loads, unknown names.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::Component;
using eng::Object;

// A class-wide reference set on creation and cleared on destruction, so "no such
// component" is observable once its scene is gone.
struct Controller : Component {
    // Shared by all tests in the process, so OnDestroy has to clear it or a later test would start
    // with a dangling pointer.
    static inline Controller* data = nullptr;
    void Awake() override { data = this; }
    void OnDestroy() override {
        // Clears the pointer only while it still refers to this instance. If a newer controller
        // has already registered itself, the old one's destruction must not wipe that out.
        if (data == this) data = nullptr;
    }
};

class Scenes : public hr::test::SceneTest {
protected:
    // Each builder leaves one recognisable root object, so a test can tell which scene is present
    // by looking the object up as well as by the active name.
    Scenes() {
        engine.registerScene("Menu", [](eng::Engine& e) { e.createObject("menu-root"); });
        engine.registerScene(
            "Game", [](eng::Engine& e) { e.createObject("game-root").addComponent<Controller>(); });
    }
};

TEST_F(Scenes, LoadReplacesTheSceneAtTheEndOfTheFrameKeepingSurvivors) {
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    Object& services = engine.createObject("services");
    // Exempts this object from the scene change. The loader created below gets no such mark, so
    // the two show both outcomes of one load.
    engine.dontDestroyOnLoad(services);
    eng::Ref<Object> menuRoot = engine.find("menu-root");
    ASSERT_TRUE(menuRoot);

    struct Loader : Component {
        void Update() override {
            // The request is made in the middle of a frame, while this very component is running,
            // which is why the old scene may not be torn down on the spot.
            engine().loadScene("Game");
            stillMenu = engine().activeSceneName() == "Menu" && engine().find("menu-root");
        }
        bool stillMenu = false;
    };
    auto& loader = engine.createObject("loader").addComponent<Loader>();
    // A Ref reads as false once its target is destroyed. The plain `loader` reference would dangle
    // after the step and could not be tested.
    eng::Ref<Loader> loaderRef = &loader;
    step();
    EXPECT_FALSE(loaderRef) << "the loader belonged to the old scene";
    EXPECT_EQ(engine.activeSceneName(), "Game");
    EXPECT_FALSE(menuRoot);
    EXPECT_NE(engine.find("services"), nullptr);
    EXPECT_NE(Controller::data, nullptr);

    engine.loadScene("Menu");
    step();
    EXPECT_EQ(Controller::data, nullptr) << "the class-wide reference is cleared with its scene";
}

TEST_F(Scenes, UnknownSceneLogsAnErrorAndChangesNothing) {
    engine.loadSceneNow("Menu");
    // Created after the first load, so only messages about the unknown name are captured.
    eng::LogCapture log;
    engine.loadScene("Nowhere");
    step();
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    EXPECT_NE(engine.find("menu-root"), nullptr);
    EXPECT_TRUE(log.contains("\"Nowhere\" is not in the build", eng::LogLevel::Error));
}

TEST_F(Scenes, BackgroundLoadSwitchesWhenReady) {
    engine.loadSceneNow("Menu");
    // A loading screen asks from a routine and waits for the load frame by frame.
    struct Loading : Component {
        // Shared ownership lets the test take a copy and go on reading the operation after this
        // component has gone with the Menu scene.
        std::shared_ptr<eng::SceneLoadOperation> op;
        int framesWaited = 0;
        void Start() override {
            StartRoutine([](Loading& self) -> eng::Routine {
                self.op = self.engine().loadSceneAsync("Game");
                // Checks before waiting, so an operation that is already done would cost no frame.
                while (!self.op->isDone) {
                    ++self.framesWaited;
                    co_await eng::NextFrame();
                }
            }(*this));
        }
    };
    auto& loading = engine.createObject("loading").addComponent<Loading>();
    step();  // asks during this frame
    // Copied now because the second step replaces the scene that `loading` belongs to.
    auto op = loading.op;
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    step();  // loads during the next one, switches at its end
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(engine.activeSceneName(), "Game");
    // An unknown name gives no operation at all, so callers have to test the result before polling
    // isDone.
    EXPECT_EQ(engine.loadSceneAsync("Nowhere"), nullptr);
}

TEST_F(Scenes, ReloadingTheActiveSceneStartsItFresh) {
    engine.loadSceneNow("Game");
    // A Ref follows the old object's lifetime. Comparing addresses would prove less, since a new
    // controller could be placed where the old one was.
    eng::Ref<Controller> first = Controller::data;
    engine.loadScene(engine.activeSceneName());
    step();
    ASSERT_NE(Controller::data, nullptr);
    EXPECT_FALSE(first) << "the old controller is gone; a new one took its place";
}

}  // namespace
