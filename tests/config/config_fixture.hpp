#pragma once
// A headless engine with the persistent object and its configuration service, built the
// way the start-up scene builds it (hoop::addGameConfig: generated looks registered,
// ballMaterials filled from the art), over a preference store that records its writes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/prefs.hpp"
#include "game/config/game_config_setup.hpp"
#include "game/config/tal_game_config.hpp"
#include "tests/support/scene_test.hpp"

namespace hr::test {

// An in-memory store that remembers which keys were written, in order.
class RecordingPrefStore final : public eng::PrefStore {
public:
    bool persistent() const override { return false; }
    std::string location() const override { return "memory (recording)"; }
    int writesOf(std::string_view key) const {
        int n = 0;
        for (const auto& k : writes)
            if (k == key) ++n;
        return n;
    }
    std::vector<std::string> writes;

protected:
    bool storeValue(std::string_view key, int) override {
        writes.emplace_back(key);
        return true;
    }
    bool storeClear() override { return true; }
    bool storeBegin() override { return true; }
    bool storeCommit() override { return true; }
    void storeRollback() override {}
};

class ConfigSceneTest : public SceneTest {
protected:
    ConfigSceneTest() {
        auto store = std::make_unique<RecordingPrefStore>();
        prefs = store.get();
        engine.setPrefs(std::move(store));
    }

    // Creates the persistent object with the service (its Awake runs here). Seed the
    // store before calling it to start from saved progress.
    hoop::TalGameConfig& startConfig() {
        persistent = &engine.createObject("Persistent");
        engine.dontDestroyOnLoad(*persistent);
        config = &hoop::addGameConfig(*persistent);
        return *config;
    }

    RecordingPrefStore* prefs = nullptr;
    eng::Object* persistent = nullptr;
    hoop::TalGameConfig* config = nullptr;
};

}  // namespace hr::test
