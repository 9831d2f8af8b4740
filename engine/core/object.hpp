#pragma once
// An object of a scene: a name, a tag, a physics layer, an active switch, a transform
// in a parent/child hierarchy, and the components attached to it. The engine owns every
// object; code holds raw pointers only for the span of a call and Ref<Object> otherwise.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/transform.hpp"

namespace eng {

class Engine;

class Object : public Handled {
public:
    Object(Engine& engine, std::string name);
    ~Object();

    Engine& engine() const { return engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    // Physics layer 0..31; values outside are clamped with a warning.
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs Awake (first activation), OnEnable / OnDisable of every affected component,
    // parents before children, before it returns. Deactivation stops routines.
    void setActive(bool active);

    Object* parent() const;
    // worldPositionStays: keep the world placement (local values are recomputed);
    // otherwise keep the local values under the new parent. nullptr makes it a root.
    void setParent(Object* parent, bool worldPositionStays = true);
    int childCount() const { return transform_.childCount(); }
    Object& child(int i) const { return transform_.child(i).object(); }
    // Child by name or '/'-separated path, inactive ones included.
    Object* findChild(std::string_view path) const;

    // Destroy is deferred to the end of the frame (Engine::destroy).
    bool isMarkedForDestroy() const { return markedForDestroy_; }
    bool isPersistent() const { return persistent_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    template <class T>
    void getComponents(std::vector<T*>& out) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Delivers a named message to each component's OnMessage, in order; true if one
    // handled it.
    bool sendMessage(std::string_view name, std::string_view payload);

private:
    friend class Engine;
    friend class Component;
    Component& attachComponent(std::unique_ptr<Component> c);
    void refreshActiveInHierarchy(bool parentActive);

    Engine& engine_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set true by the engine once it is placed
    bool markedForDestroy_ = false;
    bool persistent_ = false;
    bool destroyed_ = false;
    size_t engineIndex_ = 0;  // position in the engine's object list
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& Object::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from eng::Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T&>(attachComponent(std::move(c)));
}

template <class T>
T* Object::getComponent() const {
    for (const auto& c : components_)
        if (!c->markedForDestroy_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void Object::getComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (!c->markedForDestroy_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_.children())
        if (T* t = c->object().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void Object::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents(out);
    for (Transform* c : transform_.children())
        c->object().getComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Object::getComponentInParent() const {
    for (const Object* o = this; o; o = o->parent())
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

inline Transform& Component::transform() const {
    return object_->transform();
}
inline Engine& Component::engine() const {
    return object_->engine();
}

}  // namespace eng
