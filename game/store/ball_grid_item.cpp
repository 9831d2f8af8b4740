/*
 * Drives one store entry: its picture and price, the marks for an owned ball, and the reactions to
 * buying, using and tapping. Ownership and the stored choice come from the game configuration,
 * while selection and the shown choice go through the store's page and layer managers. initGrid
 * has to run first, because the other methods identify the ball by the itemData it copies.
 */
#include "game/store/ball_grid_item.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/art/looks.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "game/store/ball_purchase.hpp"
#include "game/store/store_layer_manager.hpp"
#include "game/store/store_page_manager.hpp"
#include "game/store/store_pictures.hpp"

namespace hoop {

namespace {

// An image reference that yields null is skipped, so an item may lack some of its parts.
void show(const eng::Ref<eng::Image>& image, bool visible) {
    if (eng::Image* i = image.get()) i->object().setActive(visible);
}

void playButton() {
    if (TalSoundController::data) TalSoundController::data->playButton();
}

}  // namespace

void BallGridItem::initGrid(const BallConfig& data) {
    itemData = data;
    if (coinText) coinText->text = std::to_string(data.price);
    if (eng::Image* picture = ballImage.get()) {
        if (auto* pictures = engine().findComponent<StorePictures>()) {
            pictures->request(*picture, data.image);
        } else {
            std::string path(art::kBallPicturePrefix);
            path += data.image;
            picture->overrideSprite = engine().resources().findShared<eng::Sprite>(path);
        }
    }
    // Comes after itemData is set, since the ownership check reads the id from it.
    CheckStatus();
}

void BallGridItem::CheckStatus() {
    TalGameConfig* config = TalGameConfig::s_Instance;
    if (!config || !config->HasBall(itemData.id)) return;
    // The ball the store shows in use (ball 1 when the stored one cannot be shown).
    int inUse = StorePageManager::s_instance ? StorePageManager::s_instance->currentInuseBall
                                             : config->GetInUsingBall();
    isInUsing = inUse == itemData.id;
    showInUse(isInUsing);
}

void BallGridItem::SetInUse(bool isUse) {
    // The flag changes even for a ball that is not owned; the early return below then leaves the
    // store and the marks alone.
    isInUsing = isUse;
    TalGameConfig* config = TalGameConfig::s_Instance;
    if (!config || !config->HasBall(itemData.id)) return;
    // Skips the call when this ball is already the stored one. Passing false stores nothing, so
    // clearing a mark never changes the player's choice.
    if (isUse && config->GetInUsingBall() != itemData.id) config->UsingBall(itemData.id);
    showInUse(isUse);
}

void BallGridItem::showInUse(bool isUse) {
    show(inuseImage, isUse);
    // The price tag and its text are hidden in both cases, as an owned ball is no longer for sale.
    show(coinImage, false);
    show(useImage, !isUse);
    if (eng::Text* t = coinText.get()) t->object().setActive(false);
}

void BallGridItem::SetSelect(bool isSelect) {
    // Selecting also updates the layer manager with this ball; deselecting only hides the mark.
    if (isSelect && StoreLayerManager::s_instance)
        StoreLayerManager::s_instance->UpdateBall(itemData.id);
    show(selectImage, isSelect);
}

bool BallGridItem::isSelected() const {
    eng::Image* i = selectImage.get();
    return i && i->object().activeSelf();
}

void BallGridItem::BuyBall() {
    playButton();
    TalGameConfig* config = TalGameConfig::s_Instance;
    if (!config) return;
    switch (purchaseBall(*config, itemData)) {
        case PurchaseResult::Bought:
            // The purchase has to come first: SetInUse shows the marks only once HasBall reports
            // the ball as owned.
            SetInUse(false);  // now the use control; the ball in use stays as it was
            break;
        case PurchaseResult::NotEnoughCoins:
            if (StoreLayerManager::s_instance) StoreLayerManager::s_instance->ShowMessage();
            break;
        case PurchaseResult::AlreadyOwned:
            break;
    }
}

void BallGridItem::UseBall() {
    playButton();
    TalGameConfig* config = TalGameConfig::s_Instance;
    if (!config || !config->HasBall(itemData.id) || isInUsing) return;
    // The change goes through the page manager rather than this item's SetInUse, so without a page
    // manager nothing happens beyond the click sound.
    if (StorePageManager::s_instance) StorePageManager::s_instance->SetBallInuse(itemData.id);
}

eng::UiEventMask BallGridItem::uiEventMask() const {
    return eng::uiEventBit(eng::UiEvent::PointerClick);
}

void BallGridItem::OnPointerClick(eng::PointerEventData&) {
    if (StorePageManager::s_instance) StorePageManager::s_instance->SelectBall(itemData.id);
    if (StoreLayerManager::s_instance) StoreLayerManager::s_instance->UpdateBall(itemData.id);
}

}  // namespace hoop
