/*
 * Creates tweens, advances them once per frame and removes those that ended. step turns elapsed
 * time into eased progress and passes it to apply_, which the manager's to has bound to the
 * property. During a step, kills and completions only set flags and the vector is swept at the
 * end, so indices stay valid. Each tween sits behind a unique_ptr, so references to it survive
 * growth of the vector.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

Tween& Tween::setEase(Ease ease, float overshoot) {
    ease_ = ease;
    overshoot_ = overshoot;
    return *this;
}

Tween& Tween::setRealtime(bool realtime) {
    realtime_ = realtime;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    // Negative, infinite and NaN delays all become 0.
    delay_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

// Checks only the kind of target that was set; a tween with neither kind counts as alive.
bool Tween::targetAlive() const {
    if (hasHandleTarget_ && !target_) return false;
    if (hasWeakTarget_ && weakTarget_.expired()) return false;
    return true;
}

TweenManager::TweenManager(const Time& time) : time_(time) {
    tweens_.reserve(64);
}

// Appends the tween before apply_ is bound, so the caller has to bind it before the next step. A
// refused duration becomes 0, which lands on the end value in the first step after any delay.
Tween& TweenManager::create(float duration) {
    auto t = std::make_unique<Tween>();
    t->id_ = nextId_++;
    if (!std::isfinite(duration) || duration < 0) {
        log::warningf("tween duration %g refused; using 0", static_cast<double>(duration));
        duration = 0;
    }
    t->duration_ = duration;
    t->createdFrame_ = time_.frameCount();
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

void TweenManager::step() {
    stepping_ = true;
    // Completions may start new tweens: they are appended and wait for the next frame.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        if (t.killed_ || t.finished_) continue;
        if (!t.targetAlive()) {
            t.killed_ = true;
            continue;
        }
        if (t.createdFrame_ == time_.frameCount()) continue;
        float dt =
            static_cast<float>(t.realtime_ ? time_.unscaledDeltaExact() : time_.frameDeltaExact());
        if (t.delay_ > 0) {
            // Time left over from the delay goes into the animation: a delay of 0.010 with dt =
            // 0.016 starts it with 0.006 elapsed.
            t.delay_ -= dt;
            if (t.delay_ > 0) continue;
            dt = -t.delay_;
            t.delay_ = 0;
        }
        t.elapsed_ += dt;
        // A zero duration counts as complete, which also avoids dividing by zero.
        float progress = t.duration_ > 0 ? std::min(t.elapsed_ / t.duration_, 1.0f) : 1.0f;
        // Ends exactly on the end value: the eases all map 1 to 1.
        t.apply_(progress >= 1.0f ? 1.0f : evaluateEase(t.ease_, progress, t.overshoot_));
        if (progress >= 1.0f) {
            t.finished_ = true;
            // Asked again because the setter just called may have destroyed the target.
            if (t.onComplete_ && t.targetAlive()) {
                // Moved to a local, so the callback's captures are released when it goes out of
                // scope, not at the final sweep.
                auto done = std::move(tweens_[i]->onComplete_);
                done();
            }
        }
    }
    stepping_ = false;
    std::erase_if(tweens_,
                  [](const std::unique_ptr<Tween>& t) { return t->killed_ || t->finished_; });
}

// During a step the tween is only flagged; if its turn has not come yet, the same pass skips it.
// An unknown id does nothing.
void TweenManager::kill(TweenId id) {
    for (auto& t : tweens_)
        if (t->id_ == id) t->killed_ = true;
    if (!stepping_)
        std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->killed_; });
}

void TweenManager::killAll() {
    for (auto& t : tweens_)
        t->killed_ = true;
    if (!stepping_) tweens_.clear();
}

// Leaves out tweens whose target has gone, even before step has swept them.
int TweenManager::activeCount() const {
    int n = 0;
    for (const auto& t : tweens_)
        if (!t->killed_ && !t->finished_ && t->targetAlive()) ++n;
    return n;
}

bool TweenManager::isActive(TweenId id) const {
    for (const auto& t : tweens_)
        if (t->id_ == id) return !t->killed_ && !t->finished_ && t->targetAlive();
    return false;
}

}  // namespace eng
