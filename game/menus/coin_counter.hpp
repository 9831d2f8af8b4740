#pragma once
// A label showing the stored coins, refreshed when they change (a host's offer-wall
// reward, a purchase) and only then formatted.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/text.hpp"

namespace hoop {

class CoinCounter : public eng::Component {
public:
    eng::Ref<eng::Text> label;

    void Start() override;
    void Update() override;

private:
    void refresh();
    long long shown_ = -1;
};

}  // namespace hoop
