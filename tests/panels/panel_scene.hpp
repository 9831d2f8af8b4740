#pragma once
// The real game scene with the sandbox ad network on a manual clock, driven by the test:
// ads load when the test advances the network's clock, a shown video pays when the test
// lets it play to its end, and the ad events reach the game through the engine's queue
// on the next frame, as in the app.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/layers/tal_over_layer.hpp"
#include "game/layers/tal_relive_layer.hpp"
#include "host/ads/main_thread_handler.hpp"
#include "host/ads/sandbox_network.hpp"
#include "tests/support/game_scene_test.hpp"

namespace hr::panels {

// Names parameterised cases after their `name` field.
struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return info.param.name;
    }
};

inline host::ads::SandboxAdConfig sandboxConfig(double fill = 1) {
    host::ads::SandboxAdConfig c;
    c.fillRate = fill;
    c.latencySeconds = 1.5;
    c.videoSeconds = 5;
    return c;
}

// Installs a sandbox network for the fixture's lifetime, with the ad manager's state
// reset on both ends (it is class-wide, like the ads client's).
class SandboxAds {
public:
    explicit SandboxAds(eng::Engine& engine, host::ads::SandboxAdConfig config = sandboxConfig())
        : net(std::make_shared<host::ads::SandboxAdNetwork>(config, host::ads::ClockMode::Manual)),
          events_(engine.mainThreadQueue()) {
        hoop::GoolgeAdmob::resetState();
        host::ads::installClient(net);
    }
    ~SandboxAds() {
        hoop::GoolgeAdmob::resetState();
        host::ads::installClient(nullptr);
    }
    SandboxAds(const SandboxAds&) = delete;
    SandboxAds& operator=(const SandboxAds&) = delete;

    std::shared_ptr<host::ads::SandboxAdNetwork> net;

private:
    host::ads::EventQueueScope events_;
};

class PanelScene : public hr::test::GameSceneTest {
protected:
    explicit PanelScene(host::ads::SandboxAdConfig config = sandboxConfig())
        : ads(engine, config) {}

    host::ads::SandboxAdNetwork& net() { return *ads.net; }

    // Loads the game scene and runs its first frame, in which the controller asks for its
    // adverts.
    void startGameAndRequestAds() {
        startGame();
        step();
    }
    // Lets the pending loads fill and hands their events to the game.
    void loadAds() {
        net().advance(net().config().latencySeconds);
        step();
    }
    // The shown video plays to its end and the player closes it; the game, suspended
    // meanwhile (no frames), handles the events on its next frame.
    void watchVideoToEnd() {
        ASSERT_EQ(net().fullScreen().kind, host::ads::FullScreenKind::RewardedVideo);
        net().advance(net().config().videoSeconds);
        ASSERT_TRUE(net().fullScreen().rewardEarned);
        ASSERT_TRUE(net().requestClose());
        net().advance(0);
        step();
    }

    // The interstitial shown at a stage clear or the game's end: the player waits for its
    // close control and closes it.
    void closeInterstitial() {
        ASSERT_EQ(net().fullScreen().kind, host::ads::FullScreenKind::Interstitial);
        net().advance(net().config().interstitialCloseSeconds);
        ASSERT_TRUE(net().requestClose());
        net().advance(0);
        step();
    }

    eng::Object* find(const char* name) { return engine.find(name); }
    bool active(const char* name) { return find(name) != nullptr; }
    eng::Object& overPanel() { return *game().overLayer; }
    eng::Object& relivePanel() { return *game().reliveLayer; }
    hoop::TalReliveLayer& relive() { return *relivePanel().getComponent<hoop::TalReliveLayer>(); }
    hoop::TalOverLayer& over() { return *overPanel().getComponent<hoop::TalOverLayer>(); }
    hoop::GameSDKManager& bridge() { return *hoop::GameSDKManager::s_instance; }
    float timeScale() { return engine.time().timeScale(); }
    float gameSpeed() { return hoop::TalGameConfig::s_Instance->gameTimeScale; }
    int coins() { return hoop::TalGameConfig::s_Instance->GetCoin(); }

    // Taps the middle of the active button with this name, as a finger would, and lets
    // the UI handle it.
    void tap(const char* name) {
        eng::Object* o = find(name);
        ASSERT_NE(o, nullptr) << name << " is not on screen";
        input.tap(o->getComponent<eng::RectTransform>()->worldRect().center());
        step(3);
    }
    std::string text(const eng::Ref<eng::Text>& label) {
        return label ? label->text : "(no label)";
    }

    // Brings the clock down to its last second and runs until it has run out.
    void timeOut() {
        ASSERT_TRUE(
            runUntil([&] { return game().gameStatus == hoop::GameStatus::Status_Normal; }, 600));
        game().timeLeft = 1;
        ASSERT_TRUE(runUntil([&] { return game().timeLeft == 0; }, 120));
    }

    SandboxAds ads;
};

}  // namespace hr::panels
