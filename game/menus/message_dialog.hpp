#pragma once
// A short-lived notice: a copy of a dialog template put over a panel, whose box slides
// into place, stays a moment and then removes itself (with everything under it).
//
//   MessageDialog* d = showMessageDialog(panelObject, dialogTemplate, "Videos not available!");
//
// The box slides from where the template placed it to the root's centre over 0.5 real
// seconds (out-quadratic ease, also while the game is paused); then the dialog waits
// (time scale) seconds of game time, one real second at any steady game speed and no
// wait at all while the game is paused (it goes at the next frame), and destroys itself.
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/prefab.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace hoop {

class MessageDialog : public eng::Component {
public:
    eng::Ref<eng::Image> dialog;  // the visible box, the part that slides
    eng::Ref<eng::Text> message;

    static constexpr float kSlideSeconds = 0.5f;

    void SetContent(std::string content);

    void Start() override;

private:
    eng::Routine Timer();
};

// The showing procedure of a dialog: copies `dialogTemplate` under `panel` at local
// position 0 and scale 1, sets its text when `content` is given, and sizes its root to
// the screen (width x height in pixels) with its current anchors. Null, with an error
// line, when the template's root has no MessageDialog (the copy is removed again).
MessageDialog* showMessageDialog(eng::Object& panel, const eng::Prefab& dialogTemplate,
                                 const std::string* content);

}  // namespace hoop
