/*
 * Keeps an object's active state, parent link and component list in step with each other, and has
 * the engine act on the changes. setActive and setParent both end in refreshActiveInHierarchy,
 * which recomputes the effective state and, if it changed, walks the components and then the
 * children. Component callbacks can re-enter the object during these walks, so the loops go by
 * index.
 */
#include "engine/core/object.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

Object::Object(Engine& engine, std::string name)
    : engine_(engine), transform_(*this), name_(std::move(name)) {}

Object::~Object() {
    // Refs must read as none before the components go, so that a component's destructor
    // that looks itself up finds nothing.
    releaseHandle();
    // All component handles go before any component is destroyed. components_ is declared last, so
    // it is torn down first, while the transform and name still exist.
    for (auto& c : components_)
        c->releaseHandle();
}

void Object::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::warningf("object \"%s\": layer %d is outside 0..31; clamped", name_.c_str(), layer);
        layer = std::clamp(layer, 0, 31);
    }
    layer_ = layer;
}

Object* Object::parent() const {
    Transform* p = transform_.parent();
    return p ? &p->object() : nullptr;
}

Object* Object::findChild(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? &t->object() : nullptr;
}

void Object::setActive(bool active) {
    if (destroyed_ || activeSelf_ == active) return;
    activeSelf_ = active;
    Object* p = parent();
    // A root has no parent to hold it back, so it counts as having an active one.
    refreshActiveInHierarchy(p ? p->activeInHierarchy_ : true);
}

void Object::refreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    // Children depend on this object only through activeInHierarchy_, so if it is unchanged the
    // whole subtree can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Callbacks may add components or children: index loops, re-reading sizes.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (now)
            engine_.activate(c);
        else
            engine_.deactivate(c);
        if (activeInHierarchy_ != now) return;  // a callback flipped us back; it did the rest
    }
    for (size_t i = 0; i < transform_.children().size(); ++i)
        transform_.children()[i]->object().refreshActiveInHierarchy(activeInHierarchy_);
}

void Object::setParent(Object* newParent, bool worldPositionStays) {
    if (destroyed_) return;
    if (newParent == parent()) return;
    // Linking to itself or a descendant would make a cycle, and walks up the parents, such as
    // getComponentInParent, would not end.
    if (newParent && (newParent == this || newParent->transform_.isChildOf(transform_))) {
        log::warningf("object \"%s\" cannot become a child of its own descendant \"%s\"",
                      name_.c_str(), newParent->name_.c_str());
        return;
    }
    // World values are read before attach(), while the old parent still determines them.
    Vec3 wp = transform_.position();
    Quat wr = transform_.rotation();
    Vec3 ws = transform_.lossyScale();
    transform_.attach(newParent ? &newParent->transform_ : nullptr, -1);
    if (worldPositionStays) {
        transform_.setPositionAndRotation(wp, wr);
        Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3::one();
        // Local scale is world scale over the parent's: 6 under a parent of 2 gives 3. An axis
        // where the parent's scale is 0 keeps the world value instead of dividing by zero.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_.setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    refreshActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

Component& Object::attachComponent(std::unique_ptr<Component> c) {
    // Must precede componentAttached(): the component's transform() and engine() go through
    // object_.
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_.componentAttached(ref);
    return ref;
}

bool Object::sendMessage(std::string_view name, std::string_view payload) {
    bool handled = false;
    // A handled message still goes on to the remaining components, including those added by a
    // handler during the loop.
    for (size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->markedForDestroy_) handled |= components_[i]->OnMessage(name, payload);
    return handled;
}

}  // namespace eng
