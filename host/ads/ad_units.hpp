#pragma once
// The ad unit identifiers of the build: one per format the game shows. These are
// configuration values issued by the ad network; the defaults below are the sandbox
// network's units (it accepts any non-empty identifier). A build for a real network, or a
// test, replaces them with setAdUnits() before the first ad is requested.
#include <string>

namespace host::ads {

struct AdUnits {
    std::string banner = "hooprush-sandbox/banner-top";
    std::string interstitial = "hooprush-sandbox/interstitial";
    std::string rewardedVideo = "hooprush-sandbox/rewarded-video";
};

// The units in use (main loop only).
const AdUnits& adUnits();
void setAdUnits(AdUnits units);

}  // namespace host::ads
