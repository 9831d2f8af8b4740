/*
 * Builds the three pictures of the throw hint under one root and hands them to the FirstThrowHint
 * component on it. They start fully transparent, so nothing shows until their alpha is raised.
 */
#include "game/scenes/first_throw_hint_ui.hpp"

#include "engine/ui/ui_builder.hpp"
#include "game/art/hint_art.hpp"
#include "game/layers/first_throw_hint.hpp"

namespace hoop {

namespace ui = eng::ui;

FirstThrowHint& buildFirstThrowHint(eng::Canvas& canvas) {
    const art::HintArt& pictures = art::hintArt();
    // Its children are placed in screen pixels over the canvas's scale, from the corner.
    auto& root =
        ui::createRect(canvas, kFirstThrowHintName,
                       {.anchors = ui::Anchors::bottomLeft(), .size = {0, 0}, .pivot = {0, 0}});
    auto image = [&](const char* name, eng::Vec2 size, eng::Vec2 pivot,
                     const std::shared_ptr<eng::Sprite>& sprite) -> eng::Image& {
        auto& img = ui::createImage(
            root, name, {.anchors = ui::Anchors::bottomLeft(), .size = size, .pivot = pivot},
            sprite, eng::Color::white().withAlpha(0));
        img.raycastTarget = false;
        return img;
    };
    // Made first, so the ring and the hand are drawn over it. It starts with no height, and its
    // pivot at the bottom middle lets it grow upward from the point where it is placed.
    auto& trail = image("HintTrail", {56, 0}, {0.5f, 0}, pictures.trail);
    auto& ring = image("HintRing", {200, 200}, {0.5f, 0.5f}, pictures.ring);
    // With the pivot on the fingertip, placing the hand at a point puts the finger there rather
    // than the picture's middle.
    auto& hand = image("HintHand", {230, 230}, art::kHandFingertip, pictures.hand);
    auto& hint = root.object().addComponent<FirstThrowHint>();
    hint.hand = &hand;
    hint.ring = &ring;
    hint.trail = &trail;
    return hint;
}

}  // namespace hoop
