#include "game/layers/slide_in.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace hoop {

eng::Tween& slideIn(eng::Image& background) {
    eng::ScreenSize s = background.engine().screen();
    // Integer halves: an odd width of 1081 lands on 540.
    eng::Vec3 centre{static_cast<float>(s.width / 2), static_cast<float>(s.height / 2), 0};
    return eng::tween::moveRect(background.rectTransform(), centre, 0.5f)
        .setEase(eng::Ease::InOutBack)
        .setRealtime();
}

}  // namespace hoop
