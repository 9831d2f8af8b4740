#pragma once
// StorePageManager: fills the store's PageView (on the same object) with one BallGridItem
// per ball of the table, balls 1 to 20, six to a page, and keeps the selection and the
// in-use mark on one item each. Reached by the items through s_instance.
//
// The ball in use is the stored one when it is owned and in the table; otherwise the
// store shows ball 1 in use and leaves the stored value alone.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/prefab.hpp"
#include "game/store/page_view.hpp"

namespace hoop {

class BallGridItem;

class StorePageManager : public eng::Component {
public:
    static inline StorePageManager* s_instance = nullptr;
    static constexpr int kBallCount = 20;
    static constexpr int kItemsPerPage = 6;

    eng::Ref<PageView> pageView;
    eng::Prefab defPage;
    eng::Prefab gridItem;  // its root carries a BallGridItem
    std::vector<eng::Ref<eng::Object>> ballList;
    int currentInuseBall = 1;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SelectBall(int id);
    void SetBallInuse(int id);

    BallGridItem* item(int id) const;  // the item of ball `id`, or null
    int selectedBall() const;          // the ball of the selected item, 0 when none

private:
    int shownInUse() const;
};

}  // namespace hoop
