#pragma once
// A component is a plain class with public fields, attached to one object, which the
// engine calls at defined moments (docs/engine.md has the full rules):
//
//   Awake        once, when the component is created on an active object, or at the
//                object's first activation; inside a scene build or Instantiate, after
//                the whole copy is built, so fields set by the builder are visible.
//   OnEnable     each time the component becomes active and enabled (right after Awake
//                the first time), synchronously inside SetActive / setEnabled.
//   Start        once, before the component's first Update.
//   FixedUpdate  every fixed physics step (0.02 s of game time; none at time scale 0).
//   Update       every frame; LateUpdate after every Update, routine and tween.
//   OnDisable    each time it stops being active and enabled, and before OnDestroy.
//   OnDestroy    once, when it (or its object) is really destroyed at the end of a frame.
//
// The physics callbacks arrive after each fixed step, on every component of both objects.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/handle.hpp"
#include "engine/routine/routine.hpp"

namespace eng {

class Object;
class Transform;
class Engine;
class Collider;
struct Collision;

class Component : public Handled {
public:
    Component() = default;
    virtual ~Component();

    Object& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object that is active in the hierarchy, and not yet destroyed.
    bool isActiveAndEnabled() const;

    // Lifecycle. Engine components that override one of these do their own work first
    // and document that a subclass must call the base.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty defaults of these three tell the engine to stop calling them for this
    // component, so an override must not call Component::FixedUpdate / Update /
    // LateUpdate (there is nothing in them to call anyway).
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics notifications (filled in by engine/physics). Like the three above, their
    // empty defaults tell the physics world to stop calling them for this component,
    // so an override must not call the Component versions.
    virtual void OnTriggerEnter(Collider& /*other*/) { unwantedContacts_ |= kNoTriggerEnter; }
    virtual void OnTriggerStay(Collider& /*other*/) { unwantedContacts_ |= kNoTriggerStay; }
    virtual void OnTriggerExit(Collider& /*other*/) { unwantedContacts_ |= kNoTriggerExit; }
    virtual void OnCollisionEnter(const Collision& /*collision*/) {
        unwantedContacts_ |= kNoCollisionEnter;
    }
    virtual void OnCollisionStay(const Collision& /*collision*/) {
        unwantedContacts_ |= kNoCollisionStay;
    }
    virtual void OnCollisionExit(const Collision& /*collision*/) {
        unwantedContacts_ |= kNoCollisionExit;
    }
    // The physics notifications found not overridden so far, one bit each.
    static constexpr std::uint8_t kNoTriggerEnter = 1, kNoTriggerStay = 2, kNoTriggerExit = 4,
                                  kNoCollisionEnter = 8, kNoCollisionStay = 16,
                                  kNoCollisionExit = 32;
    std::uint8_t unwantedContacts() const { return unwantedContacts_; }

    // A named text message (Object::sendMessage). Return true when handled.
    virtual bool OnMessage(std::string_view /*name*/, std::string_view /*payload*/) {
        return false;
    }

    // Resumable routines owned by this component. The routine runs at once up to its
    // first co_await. It stops for good when the object is deactivated or destroyed
    // (disabling only the component does not stop it). Starting one on an inactive
    // object is refused with a warning and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

private:
    friend class Object;
    friend class Engine;

    Object* object_ = nullptr;
    size_t engineIndex_ = 0;          // position in the engine's update list
    size_t pendingIndex_ = SIZE_MAX;  // position in its list of waiting Starts
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable has run more recently than OnDisable
    bool destroyed_ = false;     // OnDestroy has run or is about to
    bool markedForDestroy_ = false;
    std::uint8_t unwantedContacts_ = 0;
};

}  // namespace eng
