#pragma once
// Base of everything a canvas draws (Image, Text): a colour, an optional material, and
// whether it catches the pointer. Plain data; the renderer reads it each frame.
#include <memory>

#include "engine/core/color.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class Canvas;

class Graphic : public UiBehaviour {
public:
    Color color = Color::white();
    // Catches the pointer: the event system hits the topmost raycast target under it.
    // Transparent graphics catch it too (an invisible full-screen blocker is an Image
    // with alpha 0).
    bool raycastTarget = true;
    // Null: the renderer's default UI material. Shared by pointer like every material, so
    // a change shows wherever it is used; ownMaterial() gives this graphic its own.
    std::shared_ptr<Material> material;

    // A material only this graphic draws with, made on the first call (a copy of the
    // current one, or an unlit transparent white one), so a fade of its colour's alpha
    // touches nothing else.
    const std::shared_ptr<Material>& ownMaterial();

    // The rectangle it fills; added to the object when missing.
    RectTransform& rectTransform();
    // The root canvas it draws on (null: not under an enabled screen-overlay canvas, so it
    // is neither drawn nor hit).
    Canvas* canvas() const;

    // Subclasses that override these call the base first.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiEventSystem;
    Ref<RectTransform> rect_;
    const Material* ownedMaterial_ = nullptr;
    int registryIndex_ = -1;  // place in the event system's list of graphics
};

// Clips the pointer (and, for the renderer, the drawing) of its object and everything
// below it to its own rectangle: a scroll view's viewport.
class RectMask : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
