/*
 * Gives the store tests one fixture to set up, drive and read the store. A test first edits the
 * configuration or writes saved keys with save(), then calls openStore(); only after that may it
 * use pages(), view() and item(), which go through the page manager's static instance. Each tap on
 * a control aims at the centre of its world rectangle and is followed by frames, so the effect can
 * be read at once. Results come from the game's own objects: preferences, sound source, preview
 * material and label text.
 */
#pragma once
// The real ball store, headless: the long-lived services as the start-up makes them, then
// "BallScene" loaded and its first frame run. Taps and drags go through the engine's
// input and the UI event system, as a finger's do.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/render/renderers.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/menus/message_dialog.hpp"
#include "game/scenes/ball_scene.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/startup_scene.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "game/store/ball_grid_item.hpp"
#include "game/store/page_view.hpp"
#include "game/store/store_layer_manager.hpp"
#include "game/store/store_page_manager.hpp"
#include "game/store/store_pictures.hpp"
#include "tests/support/scene_test.hpp"

namespace hr::store {

inline bool shown(const eng::Ref<eng::Image>& image) {
    return image && image->object().activeInHierarchy();
}

class StoreScene : public hr::test::SceneTest {
protected:
    StoreScene() {
        engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        hoop::registerScenes(engine);
        // The scope lives to the end of the constructor, so it covers the whole of the service
        // building below.
        eng::Engine::BuildScope scope(engine);
        hoop::buildPersistentServices(engine);
    }

    // Ready as soon as the fixture is built, so prices, pictures and materials can be changed
    // before the store reads them.
    hoop::TalGameConfig& config() { return *hoop::TalGameConfig::s_Instance; }
    eng::PrefStore& prefs() { return engine.prefs(); }

    void openStore() {
        ASSERT_TRUE(engine.loadSceneNow(hoop::kBallScene));
        step();
    }
    hoop::StorePageManager& pages() { return *hoop::StorePageManager::s_instance; }
    hoop::PageView& view() { return *pages().pageView; }
    hoop::BallGridItem& item(int id) {
        hoop::BallGridItem* it = pages().item(id);
        EXPECT_NE(it, nullptr) << "no item for ball " << id;
        return *it;
    }
    const std::shared_ptr<eng::Material>& previewMaterial() {
        return engine.find(hoop::names::kPreviewBall)
            ->getComponent<eng::MeshRenderer>()
            ->material();
    }
    // Ids start at 1 and the list at 0, so ball 6 is at index 5. Id 0 wraps to a huge index, which
    // at() rejects with an exception.
    const std::shared_ptr<eng::Material>& material(int id) {
        return config().ballMaterials.at(static_cast<size_t>(id - 1));
    }
    int dialogs() {
        int n = 0;
        for (const auto& o : engine.objects())
            if (o && o->activeInHierarchy() && o->getComponent<hoop::MessageDialog>()) ++n;
        return n;
    }
    std::uint64_t clicks() { return hoop::TalSoundController::data->thisAudio->startCount(); }
    // A missing bar, child or text gives a marker string, so a comparison fails with a readable
    // value instead of a crash.
    std::string coinLabel() {
        eng::Object* bar = engine.find(hoop::names::kStoreCoins);
        eng::Object* label = bar ? bar->findChild("Coins") : nullptr;
        auto* text = label ? label->getComponent<eng::Text>() : nullptr;
        return text ? text->text : "(no label)";
    }
    eng::Vec2 centreOf(const eng::Object& o) {
        return o.getComponent<eng::RectTransform>()->worldRect().center();
    }
    void tapControl(hoop::BallGridItem& it, const char* control) {
        eng::Object* c = it.object().findChild(control);
        ASSERT_NE(c, nullptr) << control;
        ASSERT_TRUE(c->activeInHierarchy()) << control << " is not shown";
        input.tap(centreOf(*c));
        step(3);
    }
    // The saved progress (the sound switches left out: the first click writes them).
    std::vector<std::pair<std::string, int>> progress() {
        auto all = prefs().entries();
        std::erase_if(all, [](const auto& e) { return e.first == "Audio" || e.first == "Music"; });
        return all;
    }
    // Makes `id` owned and gives the player `coins`, as saved progress from earlier runs.
    void save(int coins, std::initializer_list<int> owned = {}, int inUse = 1) {
        // Both keys are written even with default arguments. A ball given as `inUse` is not made
        // owned by that; list it in `owned` too.
        prefs().setInt("Coin", coins);
        for (int id : owned)
            prefs().setInt("Ball_" + std::to_string(id), 1);
        prefs().setInt("Ball_Using", inUse);
    }
};

}  // namespace hr::store
