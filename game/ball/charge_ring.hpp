#pragma once
// The ring of dots around the shoot button that shows the charge. While the button is
// held, the dots light one by one, clockwise from the top, as the charge goes from
// minPower to maxPower; past maxPower (the charge has no cap) a second lap lights in the
// hot colour. The ring keeps the charge of the throw until the throw is over, then shows
// whether a ball is ready: `ready` when one is, `idle` when none.
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/image.hpp"

namespace hoop {

class ChargeRing : public eng::Component {
public:
    std::vector<eng::Ref<eng::Image>> dots;  // clockwise from the top
    eng::Color idle{0.3f, 0.32f, 0.38f, 0.55f};
    eng::Color ready{0.95f, 0.96f, 0.98f, 0.9f};
    eng::Color charge{0.95f, 0.76f, 0.19f, 1};
    eng::Color over{0.91f, 0.24f, 0.18f, 1};

    // Dots lit by `power` (the second lap counts on from the number of dots).
    int litFor(float power, float minPower, float maxPower) const;
    int lit() const { return lit_; }

    void Update() override;

private:
    void show(int lit, eng::Color rest);
    int lit_ = -1;
    eng::Color rest_{};
};

}  // namespace hoop
