#pragma once
// The game's single point of contact with the advertising network: one banner, one
// interstitial and the shared rewarded video, all class-wide.
//
// Filled in by the ads and host work; until then nothing is ever requested or shown and
// no video is ever ready.
namespace hoop {

class GoolgeAdmob {
public:
    static void RequestBanner() {}
    static void RequestInterstitial() {}
    static void RequestRewardBasedVideo() {}
    static void ShowInterstitial() {}
    static void ShowBanner() {}
    static void HideBanner() {}
    static void ShowVideo(int /*type*/, int /*reward*/) {}
    static bool IsVideoLoaded() { return false; }
};

}  // namespace hoop
