#pragma once
// "BallScene": the ball store. The screen (StoreLayerManager) with the back control, the
// title and the coin bar across the top, the turning preview ball under them, and below
// it a panel with the paged grid of balls (PageView + StorePageManager, six BallGridItems
// a page) and the page marks (PageViewMark). The store pictures are painted over the
// store's first frames (StorePictures). The long-lived services must be up (the start-up
// scene, or startInScene for `--scene BallScene`); without them the grid stays empty.
namespace eng {
class Engine;
}

namespace hoop {

inline constexpr const char* kBallScene = "BallScene";
// The notice when the coins do not reach a ball's price.
inline constexpr const char* kNotEnoughCoins = "Not enough coins!";

void buildBallScene(eng::Engine& engine);

// Names of the scene's objects that tests and tools look up.
namespace names {
inline constexpr const char* kStoreLayer = "StoreLayer";
inline constexpr const char* kStorePages = "StorePages";  // PageView, StorePageManager
inline constexpr const char* kStoreMarks = "PageMarks";   // PageViewMark
inline constexpr const char* kStoreCoins = "CoinBar";
inline constexpr const char* kStoreBack = "StoreBack";
inline constexpr const char* kPreviewBall = "PreviewBall";
inline constexpr const char* kItemPrice = "Price";  // an item's buy control
inline constexpr const char* kItemUse = "Use";      // an item's use control
}  // namespace names

}  // namespace hoop
