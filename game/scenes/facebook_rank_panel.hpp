#pragma once
// The friends' leaderboard panel, built closed (inactive) under a canvas of the start
// menu: a shade over the screen, a panel with the title, a close button and a vertical
// scrolling list whose content lays the rows out one under another. Activating the
// panel (the Facebook dialog's leaderboard button) fills it from the host bridge's list.
//
//   eng::Object& ranks = hoop::buildFacebookRankPanel(canvas);
//   leaderboardButton.onClick.add([&ranks] { ranks.setActive(true); });
#include "engine/core/prefab.hpp"
#include "engine/ui/canvas.hpp"

namespace hoop {

namespace names {
inline constexpr const char* kFacebookRankPanel = "FacebookRankLayer";
inline constexpr const char* kFacebookRankClose = "CloseBtn";
inline constexpr const char* kFacebookRankList = "List";
}  // namespace names

// The row template: a bar with the place (and medal), the picture, the name and the
// score, carrying a FacebookRankItem.
eng::Prefab facebookRankItemTemplate();

// The panel; its root carries the FacebookRankLayer.
eng::Object& buildFacebookRankPanel(eng::Canvas& canvas);

}  // namespace hoop
