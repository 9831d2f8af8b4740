#pragma once
// What the sandbox ad network puts on the screen, drawn through the renderer's overlay:
// the banner strip at the top (a tap on it is the banner's click) and the full-screen
// placeholder ad with its countdown and close control. Headless runs keep the drawer and
// never call it.
//
// While a full-screen ad is up the app runs no engine frames (OutsideParties): the window
// loop redraws the frozen scene with OutsideParties::paintSuspended (paintFullScreen) in
// place of the overlay drawers, so this drawer is not called then, and sends presses on
// closeControl() to the network.
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"
#include "host/ads/sandbox_network.hpp"

namespace eng {
class Painter2D;
}

namespace hoop::app {

class SandboxAdsView : public eng::Component {
public:
    std::shared_ptr<host::ads::SandboxAdNetwork> network;

    static constexpr int kDrawOrder = 900;  // over the UI, under the developer overlay

    void Awake() override;
    void OnDestroy() override;
    // A press on the visible banner taps it.
    void Update() override;

    // The banner's rectangle in pixels (lower-left origin); empty when none is visible.
    static eng::Rect bannerRect(const host::ads::BannerFrame& banner, eng::ScreenSize size);
    static void paintBanner(eng::Painter2D& painter, const host::ads::BannerFrame& banner);
    static void paintFullScreen(eng::Painter2D& painter, const host::ads::FullScreenAd& ad);
    // The close control of a full-screen ad: the top-right corner.
    static eng::Rect closeControl(eng::ScreenSize size);

private:
    void paint(eng::Painter2D& painter) const;
    int drawer_ = 0;
};

}  // namespace hoop::app
