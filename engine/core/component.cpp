/*
 * Links a component to its engine: the base update callbacks report that they need no more calls,
 * and enabling, disabling and routine requests are passed on once the component belongs to an
 * object.
 */
#include "engine/core/component.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

Component::~Component() = default;

void Component::FixedUpdate() {
    if (object_) engine().skipCallback(*this, Engine::kSkipFixedUpdate);
}
void Component::Update() {
    if (object_) engine().skipCallback(*this, Engine::kSkipUpdate);
}
void Component::LateUpdate() {
    if (object_) engine().skipCallback(*this, Engine::kSkipLateUpdate);
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_) return;
    if (on) {
        // Does nothing while the object is inactive; enabled_ keeps the setting for a later
        // activation.
        engine().activate(*this);
    } else if (enabledState_) {
        // Cleared before OnDisable runs, so a callback that causes another disable cannot get a
        // second OnDisable.
        enabledState_ = false;
        engine().runningChanged(*this);
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabledState_ && !destroyed_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!object_ || !object_->activeInHierarchy() || destroyed_) {
        log::warningf("a routine of object \"%s\" was not started: the object is inactive",
                      object_ ? object_->name().c_str() : "?");
        return {};
    }
    return engine().routines().start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    if (object_) engine().routines().stop(handle);
}

void Component::StopAllRoutines() {
    if (object_) engine().routines().stopAllOwnedBy(this);
}

}  // namespace eng
