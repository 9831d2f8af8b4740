#pragma once
// The interface's building blocks in the theme's look, shared by the scenes' panels and
// menus: labelled and icon buttons, the shade under a panel, a panel title, an on/off
// sound switch. Layouts are reference pixels (1080 x 1920).
#include <functional>
#include <memory>

#include "engine/core/handle.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_builder.hpp"

namespace hoop {

// A button's click calling `fn` on `target`, for as long as the target lives.
template <class T>
std::function<void()> call(T& target, void (T::*fn)()) {
    eng::Ref<T> ref(&target);
    return [ref, fn] {
        if (T* t = ref.get()) (t->*fn)();
    };
}

// A labelled button, the main action's look when `primary`, with an icon at its left
// when one is given.
eng::Button& actionButton(eng::ui::UiParent parent, const char* name, const eng::ui::RectSpec& spec,
                          bool primary, const char* label,
                          const std::shared_ptr<eng::Sprite>& icon = nullptr);

// A square button showing only an icon (or `fallback` text while the theme has none).
eng::Button& iconButton(eng::ui::UiParent parent, const char* name, const eng::ui::RectSpec& spec,
                        const std::shared_ptr<eng::Sprite>& icon, const char* fallback);

// The full-screen shade under a panel; it also takes the taps meant for what is below.
void shade(eng::RectTransform& panel);

// A panel's title at the top of its background.
eng::Text& title(eng::Image& bg, const char* text);

// An on/off switch (a whole-number slider 0..1, built on) with its caption and icon, on
// the row at height `y` of `box`.
eng::Slider& soundSwitch(eng::Image& box, const char* name, const char* caption, float y,
                         const std::shared_ptr<eng::Sprite>& icon);

}  // namespace hoop
