#pragma once
// CoinBar: the player's coins on a label, refreshed every half second of real time (a
// wait of 0.5 x the time scale in game time) for as long as the bar exists. Until the
// first refresh the label shows its template text.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/text.hpp"

namespace hoop {

class CoinBar : public eng::Component {
public:
    eng::Ref<eng::Text> coinText;

    void Start() override;

private:
    eng::Routine Refresh();
    int shown_ = -1;  // the figure on the label (-1: the template's text)
};

}  // namespace hoop
