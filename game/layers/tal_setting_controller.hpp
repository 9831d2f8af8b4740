#pragma once
// The settings panel: the music and sound-effects switches as two sliders (1 on, 0 off),
// set from the stored switches before the panel's first frame, and a frame in which the
// native host may place a native advert while the panel is open.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"

namespace hoop {

class TalSettingController : public eng::Component {
public:
    eng::Ref<eng::Slider> musicBar;
    eng::Ref<eng::Slider> audioBar;
    eng::Ref<eng::RectTransform> rect;  // where a native advert would go

    void Start() override;
    // Asks the host for a native advert: the screen's width in pixels and the top edge
    // of `rect` in pixels from the top of the screen (the host's coordinates).
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace hoop
