/*
 * Shows a notice in two stages. showMessageDialog copies the template, places it, fills in its
 * text and sizes it; the component's Start then slides the box, and the end of the slide starts
 * the routine that destroys the whole copy.
 */
#include "game/menus/message_dialog.hpp"

#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace hoop {

void MessageDialog::SetContent(std::string content) {
    if (message) message->text = std::move(content);
}

void MessageDialog::Start() {
    if (!dialog) {
        eng::log::error("message dialog: the template has no box to show; removed");
        engine().destroy(&object());
        return;
    }
    // The dialog can be destroyed with its panel before the slide ends, so the callback holds a
    // Ref and tests it instead of keeping a bare this.
    eng::Ref<MessageDialog> self(this);
    eng::tween::moveRectLocal(dialog->rectTransform(), {0, 0, 0}, kSlideSeconds)
        .setEase(eng::Ease::OutQuad)
        .setRealtime()
        .onComplete([self] {
            if (self) self->StartRoutine(self->Timer());
        });
}

// At a time scale of 2 the wait is 2 game seconds, which pass in one real second.
eng::Routine MessageDialog::Timer() {
    // One real second at a steady game speed; none while paused (a wait of 0 ends at
    // the next frame).
    co_await eng::WaitSeconds(engine().time().timeScale());
    engine().destroy(&object());
}

MessageDialog* showMessageDialog(eng::Object& panel, const eng::Prefab& dialogTemplate,
                                 const std::string* content) {
    eng::Engine& e = panel.engine();
    eng::Object& copy = e.instantiate(dialogTemplate, &panel);
    auto* dialog = copy.getComponent<MessageDialog>();
    auto* rect = copy.getComponent<eng::RectTransform>();
    if (!dialog || !rect) {
        eng::log::errorf("message dialog: the template \"%s\" has no MessageDialog on its root",
                         dialogTemplate.name().c_str());
        e.destroy(&copy);
        return nullptr;
    }
    copy.setParent(&panel, false);
    copy.transform().setLocalScale({1, 1, 1});
    copy.transform().setLocalPosition({0, 0, 0});
    // Null leaves the template's own text, while an empty string replaces it with nothing.
    if (content) dialog->SetContent(*content);
    const eng::ScreenSize screen = e.screen();
    rect->setSizeWithCurrentAnchors(eng::Axis::Horizontal, static_cast<float>(screen.width));
    rect->setSizeWithCurrentAnchors(eng::Axis::Vertical, static_cast<float>(screen.height));
    return dialog;
}

}  // namespace hoop
