/*
 * Builds the store's list of balls and moves the selection and in-use marks over it. Awake settles
 * which ball counts as in use, then Start fills the page view and selects that ball. Later calls
 * scan ballList and match items by GetId, passing over objects that are gone. SelectBall moves the
 * selection alone; SetBallInuse moves both marks.
 */
#include "game/store/store_page_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/store/ball_grid_item.hpp"

namespace hoop {

void StorePageManager::Awake() {
    s_instance = this;
    ballList.clear();
    pageView = object().getComponent<PageView>();
    currentInuseBall = shownInUse();
}

void StorePageManager::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

int StorePageManager::shownInUse() const {
    TalGameConfig* config = TalGameConfig::s_Instance;
    if (!config) return 1;
    const int stored = config->GetInUsingBall();
    if (stored >= 1 && stored <= kBallCount && config->HasBall(stored) &&
        config->GetBallDataWithId(stored))
        return stored;
    eng::log::warningf(
        "store: the ball in use (%d) is not an owned ball of the table; "
        "showing ball 1",
        stored);
    return 1;
}

void StorePageManager::Start() {
    TalGameConfig* config = TalGameConfig::s_Instance;
    PageView* view = pageView.get();
    if (!config || !view || !gridItem) {
        eng::log::error(
            "store: no configuration service, page view or item template; "
            "the store stays empty");
        return;
    }
    // The page template and page size must be set before the first AddGrid, which uses them to
    // open pages.
    view->defPage = defPage;
    view->layoutGridItem = true;
    view->maxPageGridNum = kItemsPerPage;
    for (int id = 1; id <= kBallCount; ++id) {
        const BallConfig* row = config->GetBallDataWithId(id);
        if (!row) {
            eng::log::errorf("store: the ball table has no ball %d", id);
            // A missing row leaves no gap: AddGrid places by the number of items so far, not by
            // id, so the next ball takes the slot.
            continue;
        }
        eng::Object& copy = engine().instantiate(gridItem);
        auto* item = copy.getComponent<BallGridItem>();
        if (!item) {
            eng::log::error("store: the item template has no BallGridItem on its root");
            engine().destroy(&copy);
            return;
        }
        item->initGrid(*row);
        // With a full table, 20 balls fill three pages of six and leave two on a fourth.
        view->AddGrid(copy);
        ballList.emplace_back(&copy);
    }
    // Comes last because SelectBall reaches only the items already in ballList.
    SelectBall(currentInuseBall);
}

BallGridItem* StorePageManager::item(int id) const {
    for (const auto& o : ballList)
        if (o)
            if (auto* it = o->getComponent<BallGridItem>(); it && it->GetId() == id) return it;
    return nullptr;
}

int StorePageManager::selectedBall() const {
    for (const auto& o : ballList)
        if (o)
            if (auto* it = o->getComponent<BallGridItem>(); it && it->isSelected())
                return it->GetId();
    return 0;
}

void StorePageManager::SelectBall(int id) {
    for (const auto& o : ballList)
        if (o)
            if (auto* it = o->getComponent<BallGridItem>()) it->SetSelect(it->GetId() == id);
}

void StorePageManager::SetBallInuse(int id) {
    // Naming the ball already in use changes nothing, not even a selection that has moved to
    // another item.
    if (id == currentInuseBall) return;
    currentInuseBall = id;
    for (const auto& o : ballList) {
        auto* it = o ? o->getComponent<BallGridItem>() : nullptr;
        if (!it) continue;
        if (it->GetId() == id) {
            SelectBall(id);
            it->SetInUse(true);
        } else {
            it->SetInUse(false);
        }
    }
}

}  // namespace hoop
