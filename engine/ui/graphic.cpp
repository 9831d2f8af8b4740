/*
 * Gives a drawable component its own material, its rectangle and its root canvas, and registers it
 * with the UI event system from enable until disable. The rectangle is found or added before
 * registration. Rect masks do not register; they just invalidate the draw order when switched on
 * or off.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace eng {

const std::shared_ptr<Material>& Graphic::ownMaterial() {
    // The recorded pointer is only compared, never dereferenced. If other code assigns a different
    // material later, the next call clones that one.
    if (material && material.get() == ownedMaterial_) return material;
    if (material) {
        material = material->clone();
    } else {
        material = Material::create(object().name(), Color::white());
        material->unlit = true;
        material->blend = BlendMode::Transparent;
    }
    ownedMaterial_ = material.get();
    return material;
}

RectTransform& Graphic::rectTransform() {
    if (RectTransform* r = rect_.get()) return *r;
    RectTransform* r = object().getComponent<RectTransform>();
    if (!r) r = &object().addComponent<RectTransform>();
    rect_ = r;
    return *r;
}

Canvas* Graphic::canvas() const {
    // Only the topmost ancestor is asked, so a canvas on a nested object is passed over and a
    // disabled one at the root gives null.
    for (Object* o = &object(); o; o = o->parent())
        if (!o->parent())
            if (Canvas* c = o->getComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Graphic::OnEnable() {
    rectTransform();
    if (auto* s = engine().system<UiEventSystem>()) s->addGraphic(*this);
}

void Graphic::OnDisable() {
    if (auto* s = engine().system<UiEventSystem>()) s->removeGraphic(*this);
}

void RectMask::OnEnable() {
    if (auto* s = engine().system<UiEventSystem>()) s->invalidateDrawOrder();
}

void RectMask::OnDisable() {
    if (auto* s = engine().system<UiEventSystem>()) s->invalidateDrawOrder();
}

}  // namespace eng
