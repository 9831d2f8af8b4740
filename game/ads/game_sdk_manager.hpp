#pragma once
// The bridge to the phone's native host.
//
// Filled in by the ads and host work; until then it answers that no rewarded video is
// ready and its requests do nothing.
#include "engine/core/component.hpp"
#include "game/ads/goolge_admob.hpp"

namespace hoop {

class GameSDKManager : public eng::Component {
public:
    static inline GameSDKManager* s_instance = nullptr;
    void Awake() override { s_instance = this; }
    void OnDestroy() override {
        if (s_instance == this) s_instance = nullptr;
    }

    bool HasVideo() {
        hasVideo = GoolgeAdmob::IsVideoLoaded();
        return hasVideo;
    }
    void CheckHasVideo() {}

    bool hasVideo = false;
};

}  // namespace hoop
