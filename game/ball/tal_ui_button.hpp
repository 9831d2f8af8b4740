#pragma once
// The shoot button of the hold-to-charge shooter: a button whose pointer events drive the
// scene's TalShooter through the object's pointer listener. Pressing it is the press;
// the click (the pointer lifted over the button that took the press) is the release;
// leaving it is the cancel, which does nothing, so the charge goes on.
#include "engine/core/handle.hpp"
#include "engine/ui/button.hpp"

namespace eng {
class Object;
}

namespace hoop {

class TalUIButton : public eng::Button {
public:
    eng::Ref<eng::Button> shootBtn;  // its own button

    void Start() override;
    void shootBtnDown(eng::Object& obj);
    void shootBtnUp(eng::Object& obj);
    void shootBtnCancel(eng::Object& obj);
};

}  // namespace hoop
