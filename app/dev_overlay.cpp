/*
 * Draws a small panel over the game and turns key presses, pointer presses and text messages into
 * host messages for the bridge. Pointer presses and the "Send" message both end in send(), which
 * looks the action up by key. Drawing and hit testing share rowRect(), so a row is pressed exactly
 * where it is seen. The paint callback is registered in Awake() and taken out in OnDestroy(), and
 * stays registered while the panel is hidden.
 */
#include "app/dev_overlay.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/painter.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/scenes/game_scene.hpp"
#include "host/desktop/host_messages.hpp"

namespace hoop::app {

namespace {

const eng::Color kBack = eng::Color(0.05f, 0.06f, 0.1f, 0.88f);
const eng::Color kRow = eng::Color::hex(0x2d3b5e);
const eng::Color kText = eng::Color::hex(0xf0f4ff);
const eng::Color kDim = eng::Color::hex(0xa8b4cf);

// The panel: the left 70 % of the screen's width, its rows from 66 % of its height down
// (over the court, clear of the HUD and the ball rack).
constexpr float kLeft = 0.04f, kWidth = 0.7f, kTop = 0.66f, kRowHeight = 0.045f, kGap = 0.008f;

eng::TextStyle textStyle(float size, eng::Color color) {
    eng::TextStyle s;
    s.size = size;
    s.color = color;
    s.vAlign = eng::VAlign::Middle;
    return s;
}

}  // namespace

void DevOverlay::Awake() {
    // The callback holds a bare `this`, so the returned id must be kept for OnDestroy() to remove
    // it before this component is gone.
    drawer_ =
        eng::overlayDrawers(engine()).add([this](eng::Painter2D& p) { paint(p); }, kDrawOrder);
}

void DevOverlay::OnDestroy() {
    eng::overlayDrawers(engine()).remove(drawer_);
}

void DevOverlay::Update() {
    const eng::Input& in = engine().input();
    // The toggle is handled before the visibility test, so a panel opened in this frame can
    // already take a press and one just closed cannot.
    if (in.devOverlayKeyUp()) visible = !visible;
    if (!visible || !in.pointerDown()) return;
    for (int i = 0; i < static_cast<int>(kActions.size()); ++i)
        if (rowRect(i, engine().screen()).contains(in.pointerPosition())) {
            send(kActions[static_cast<size_t>(i)].key);
            return;
        }
}

bool DevOverlay::OnMessage(std::string_view name, std::string_view payload) {
    if (name == "Toggle") {
        visible = !visible;
        return true;
    }
    if (name == "Send") {
        // The message counts as handled whether or not the action went out. The payload is a view
        // with no promised terminator, so the precision bounds the read, at 60 characters at most.
        if (!send(payload))
            eng::log::warningf("developer overlay: no action \"%.*s\"",
                               static_cast<int>(std::min<size_t>(payload.size(), 60)),
                               payload.data());
        return true;
    }
    return false;
}

bool DevOverlay::send(std::string_view key) {
    for (const Action& a : kActions)
        if (a.key == key) {
            eng::log::infof("developer overlay: %.*s %.*s", static_cast<int>(a.message.size()),
                            a.message.data(), static_cast<int>(a.payload.size()), a.payload.data());
            // False from here means that the key was known but the delivery failed; the caller
            // cannot tell this from an unknown key.
            return host::desktop::deliverHostMessage(engine(), names::kBridge, a.message,
                                                     a.payload);
        }
    return false;
}

// Rows step downwards while y grows upwards, so a higher index gives a smaller y. On a 1000 x 2000
// screen row 0 has its top at 1320 and is {60, 1230, 660, 90}; row 1 has its top at 1214, which
// leaves a gap of 16 pixels.
eng::Rect DevOverlay::rowRect(int index, eng::ScreenSize size) {
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    const float top = h * (kTop - static_cast<float>(index) * (kRowHeight + kGap));
    return {w * (kLeft + 0.02f), top - h * kRowHeight, w * (kWidth - 0.04f), h * kRowHeight};
}

void DevOverlay::paint(eng::Painter2D& painter) const {
    if (!visible) return;
    const eng::ScreenSize size = painter.size();
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    const int rows = static_cast<int>(kActions.size());
    // The panel's lower edge follows the last row, so a new action lengthens it downwards. The 5 %
    // below that row holds the status line, which takes up 0.8 % to 4.3 % above the edge.
    const float bottom = rowRect(rows - 1, size).y - h * 0.05f;
    const float top = h * (kTop + 0.06f);
    painter.fillRect({w * kLeft, bottom, w * kWidth, top - bottom}, kBack);
    painter.drawText("Native host (F1 hides)",
                     {w * (kLeft + 0.02f), h * (kTop + 0.005f), w * (kWidth - 0.04f), h * 0.05f},
                     textStyle(h * 0.022f, kText));
    for (int i = 0; i < rows; ++i) {
        eng::Rect r = rowRect(i, size);
        painter.fillRect(r, kRow);
        // The label is inset by 0.3 of the row's height on both sides: a row 660 wide and 90 high
        // leaves 606 for the text.
        eng::Rect label{r.x + r.height * 0.3f, r.y, r.width - r.height * 0.6f, r.height};
        painter.drawText(kActions[static_cast<size_t>(i)].label, label,
                         textStyle(r.height * 0.45f, kText));
    }
    // What the bridge holds now.
    char status[160];
    // Either pointer may be null; the line then shows "off" and zeros instead.
    const GameSDKManager* bridge = GameSDKManager::s_instance;
    const TalGameConfig* config = TalGameConfig::s_Instance;
    std::snprintf(status, sizeof status, "Google %s · Facebook %s · friends %zu · coins %d",
                  bridge && bridge->isGoogleLogin ? "on" : "off",
                  bridge && bridge->isFacebookLogin ? "on" : "off",
                  bridge ? bridge->facebookRankList.size() : size_t{0},
                  config ? config->GetCoin() : 0);
    painter.drawText(status,
                     {w * (kLeft + 0.02f), bottom + h * 0.008f, w * (kWidth - 0.04f), h * 0.035f},
                     textStyle(h * 0.017f, kDim));
}

}  // namespace hoop::app
