#pragma once
// BallGridItem: one ball of the store. It shows the ball's picture and either its price
// (not owned), a use control (owned, not in use) or the in-use mark, plus the selection
// mark; it buys its ball (BuyBall) and puts an owned ball in use (UseBall). A tap
// anywhere else on the item selects its ball for the preview.
//
// The template starts with the price shown and both marks hidden: an item never changes
// the looks of a ball that is not owned. The item takes only taps, so a drag that
// starts on it still pages the view.
#include "engine/core/handle.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_behaviour.hpp"
#include "game/config/ball_config.hpp"

namespace hoop {

class BallGridItem : public eng::UiBehaviour {
public:
    eng::Ref<eng::Image> ballImage;
    eng::Ref<eng::Image> coinImage;  // the price tag (the buy control), with the coin
    eng::Ref<eng::Image> useImage;   // the use control
    eng::Ref<eng::Image> inuseImage;
    eng::Ref<eng::Image> selectImage;
    eng::Ref<eng::Text> coinText;  // the price
    bool isInUsing = false;
    eng::Ref<eng::Button> btn;
    BallConfig itemData;

    // Binds the item to a ball: its price, its picture (given by the scene's
    // StorePictures when there is one, else looked up at once) and its owned looks.
    void initGrid(const BallConfig& data);
    void CheckStatus();
    int GetId() const { return itemData.id; }
    void SetSelect(bool isSelect);
    // Stores the ball in use when `isUse` (an owned ball only), and shows the marks.
    void SetInUse(bool isUse);
    void BuyBall();
    void UseBall();

    bool isSelected() const;

    eng::UiEventMask uiEventMask() const override;
    void OnPointerClick(eng::PointerEventData& e) override;

private:
    // The marks of an owned ball, without storing anything.
    void showInUse(bool isUse);
};

}  // namespace hoop
