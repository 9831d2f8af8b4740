/*
 * Wraps the building of a message box in a prefab. The text is captured by copy, so the builder
 * can run long after the caller's string is gone.
 */
#include "game/scenes/dialog_template.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/art/ui_theme.hpp"
#include "game/menus/message_dialog.hpp"

namespace hoop {

namespace ui = eng::ui;

eng::Prefab messageDialogTemplate(std::string content) {
    return eng::Prefab("MessageDialog", [content](eng::Engine& e) -> eng::Object& {
        const art::UiTheme& theme = art::uiTheme(e);
        // The root draws nothing and takes no taps: the notice never stands in the way
        // of the buttons under it.
        auto& root = ui::createRect(e, "MessageDialog", {.size = eng::Canvas::kDefaultReference});
        auto& box = ui::createImage(root, "Dialog", {.position = {0, 700}, .size = {820, 240}},
                                    theme.panel, theme.panelTint);
        // Slicing keeps the picture's borders unstretched at 820 x 240; without a picture the box
        // is a plain image in the panel tint.
        if (theme.panel) box.type = eng::ImageType::Sliced;
        box.raycastTarget = false;
        auto& text =
            ui::createText(box, "Message", ui::fill({40, 40, 30, 30}), content, theme.type.body);
        text.color = theme.text;
        text.fontStyle = eng::FontStyle::Bold;
        auto& dialog = root.object().addComponent<MessageDialog>();
        // Both pointers lead to objects inside the tree that this component's own root holds.
        dialog.dialog = &box;
        dialog.message = &text;
        return root.object();
    });
}

}  // namespace hoop
