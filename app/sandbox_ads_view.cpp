/*
 * Draws the sandbox network's banner and full-screen ad from flat rectangles and text, and turns a
 * press on the banner into a tap. The component registers a drawer when it wakes and removes it
 * when destroyed; in between, each paint asks the network for its current state, so no ad state is
 * kept here. Layout is worked out afresh from the screen size, with y growing upwards.
 */
#include "app/sandbox_ads_view.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/painter.hpp"

namespace hoop::app {

namespace ads = host::ads;

namespace {

const eng::Color kBannerColor = eng::Color::hex(0x2b2f3a);
const eng::Color kBannerEdge = eng::Color::hex(0xffd54a);
const eng::Color kAdBackground = eng::Color::hex(0x101218);
const eng::Color kAdCard = eng::Color::hex(0x2b2f3a);
const eng::Color kAdText = eng::Color::hex(0xf2f2f2);
const eng::Color kAdDim = eng::Color::hex(0x9aa0ad);

eng::TextStyle style(float size, eng::Color color, eng::HAlign h = eng::HAlign::Center) {
    eng::TextStyle s;
    s.size = size;
    s.color = color;
    s.hAlign = h;
    s.vAlign = eng::VAlign::Middle;
    return s;
}

}  // namespace

void SandboxAdsView::Awake() {
    // The drawer captures this, so the handle is kept for OnDestroy to remove it before the
    // component goes away.
    drawer_ =
        eng::overlayDrawers(engine()).add([this](eng::Painter2D& p) { paint(p); }, kDrawOrder);
}

void SandboxAdsView::OnDestroy() {
    eng::overlayDrawers(engine()).remove(drawer_);
}

void SandboxAdsView::Update() {
    if (!network || !engine().input().pointerDown()) return;
    eng::Rect r = bannerRect(network->banner(), engine().screen());
    // A hidden banner yields an empty rectangle, which the width check rules out before the hit
    // test.
    if (r.width > 0 && r.contains(engine().input().pointerPosition())) network->tapBanner();
}

eng::Rect SandboxAdsView::bannerRect(const ads::BannerFrame& banner, eng::ScreenSize size) {
    if (!banner.visible) return {};
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    // The banner's frame is in fractions of the screen: a height of 0.08 on a 1920-pixel-high
    // screen gives 153.6 pixels.
    return {banner.rect.x * w, banner.rect.y * h, banner.rect.width * w, banner.rect.height * h};
}

eng::Rect SandboxAdsView::closeControl(eng::ScreenSize size) {
    const float side = std::round(static_cast<float>(std::min(size.width, size.height)) * 0.14f);
    // The factor 1.2 leaves a gap of a fifth of the side: at 1080x1920 the side is 151 and the
    // control starts at x 898.8, 30.2 pixels short of the right edge.
    return {static_cast<float>(size.width) - side * 1.2f,
            static_cast<float>(size.height) - side * 1.2f, side, side};
}

void SandboxAdsView::paint(eng::Painter2D& painter) const {
    if (!network) return;
    paintBanner(painter, network->banner());
    // Painted last so that its opaque background covers the banner.
    paintFullScreen(painter, network->fullScreen());
}

void SandboxAdsView::paintBanner(eng::Painter2D& painter, const ads::BannerFrame& banner) {
    eng::Rect r = bannerRect(banner, painter.size());
    if (r.width <= 0) return;
    painter.fillRect(r, kBannerColor);
    // The edge runs along the bottom of the strip; below 50 pixels of height the 2-pixel minimum
    // takes over.
    painter.fillRect({r.x, r.y, r.width, std::max(2.0f, r.height * 0.04f)}, kBannerEdge);
    painter.drawText("AD  ·  Sandbox banner: your advert here", r,
                     style(r.height * 0.36f, kAdText));
}

void SandboxAdsView::paintFullScreen(eng::Painter2D& painter, const ads::FullScreenAd& ad) {
    if (!ad.showing()) return;
    const eng::ScreenSize size = painter.size();
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    painter.fillRect({0, 0, w, h}, kAdBackground);
    const eng::Rect card{w * 0.1f, h * 0.3f, w * 0.8f, h * 0.4f};
    painter.fillRect(card, kAdCard);
    const bool video = ad.kind == ads::FullScreenKind::RewardedVideo;
    painter.drawText(video ? "Rewarded video" : "Interstitial",
                     {card.x, card.y + card.height * 0.62f, card.width, card.height * 0.3f},
                     style(h * 0.04f, kAdText));
    char line[96];
    // An earned reward is tested first, since a video without one shows the countdown even when
    // closing is allowed. Rounding up keeps 0.2 seconds left reading as 1, not 0.
    if (video && ad.rewardEarned)
        std::snprintf(line, sizeof line, "Reward earned: close to go back to the game");
    else if (video)
        std::snprintf(line, sizeof line, "Reward in %.0f s (closing now pays nothing)",
                      std::ceil(ad.secondsLeft));
    else if (ad.closeAllowed)
        std::snprintf(line, sizeof line, "Close the ad to go back to the game");
    else
        std::snprintf(line, sizeof line, "You can close this ad in %.0f s",
                      std::ceil(ad.secondsLeft));
    painter.drawText(line, {card.x, card.y + card.height * 0.3f, card.width, card.height * 0.25f},
                     style(h * 0.026f, kAdDim));
    painter.drawText("sandbox ad network", {card.x, card.y, card.width, card.height * 0.2f},
                     style(h * 0.018f, kAdDim));
    if (ad.closeAllowed) {
        eng::Rect c = closeControl(size);
        painter.fillRect(c, kAdCard);
        painter.drawText("X", c, style(c.height * 0.6f, kAdText));
    }
}

}  // namespace hoop::app
