#pragma once
// Tweens: animate a value from where it is now to a target over a duration, with an
// ease, in game time (default: slows and stops with the time scale) or real time.
//
//   eng::tween::moveLocal(panel.transform(), {0, 0, 0}, 0.5f)
//       .setEase(eng::Ease::OutQuad).setRealtime().onComplete([&] { ... });
//
// A tween is generic over a getter and a setter, so any property can be animated; the
// start value is read when the tween is created. Tweens advance once per frame, after
// the routines, starting with the frame after the one that created them, and finish
// exactly on the end value. A tween whose target object, component or resource is
// gone ends silently: no more writes and no completion call.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/ease.hpp"

namespace eng {

using TweenId = std::uint64_t;

class Tween {
public:
    Tween& setEase(Ease ease, float overshoot = kDefaultOvershoot);
    // Real time: advances by the unscaled frame time, also at time scale 0.
    Tween& setRealtime(bool realtime = true);
    Tween& setDelay(float seconds);
    Tween& onComplete(std::function<void()> callback);

    TweenId id() const { return id_; }
    Ease ease() const { return ease_; }
    bool realtime() const { return realtime_; }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    // Ends it now, where it is, without the completion call.
    void kill() { killed_ = true; }

private:
    friend class TweenManager;
    bool targetAlive() const;

    TweenId id_ = 0;
    std::function<void(float)> apply_;  // eased progress -> write the property
    Ref<Handled> target_;
    std::weak_ptr<const void> weakTarget_;
    bool hasHandleTarget_ = false;
    bool hasWeakTarget_ = false;
    float duration_ = 0;
    float elapsed_ = 0;
    float delay_ = 0;
    float overshoot_ = kDefaultOvershoot;
    Ease ease_ = Ease::InOutQuad;
    bool realtime_ = false;
    bool killed_ = false;
    bool finished_ = false;
    std::uint64_t createdFrame_ = 0;
    std::function<void()> onComplete_;
};

// Interpolation used by tweens of each value type.
inline float tweenLerp(float a, float b, float t) {
    return lerp(a, b, t);
}
inline Vec3 tweenLerp(Vec3 a, Vec3 b, float t) {
    return lerp(a, b, t);
}
inline Vec2 tweenLerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}

class TweenManager {
public:
    explicit TweenManager(const Time& time);
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Animates a property of an object or component: ends silently once it is destroyed.
    template <class V>
    Tween& to(Ref<Handled> target, std::function<V()> get, std::function<void(V)> set, V end,
              float duration) {
        Tween& t = create(duration);
        t.target_ = target;
        t.hasHandleTarget_ = true;
        bind(t, std::move(get), std::move(set), end);
        return t;
    }
    // Animates a property of a shared resource (a material): ends silently once the last
    // owner lets it go.
    template <class V>
    Tween& to(std::weak_ptr<const void> target, std::function<V()> get, std::function<void(V)> set,
              V end, float duration) {
        Tween& t = create(duration);
        t.weakTarget_ = std::move(target);
        t.hasWeakTarget_ = true;
        bind(t, std::move(get), std::move(set), end);
        return t;
    }

    void step();  // step 4 of the frame
    void kill(TweenId id);
    void killAll();
    int activeCount() const;
    bool isActive(TweenId id) const;

private:
    Tween& create(float duration);
    template <class V>
    static void bind(Tween& t, std::function<V()> get, std::function<void(V)> set, V end) {
        V start = get();
        t.apply_ = [start, end, set = std::move(set)](float e) { set(tweenLerp(start, end, e)); };
    }

    const Time& time_;
    std::vector<std::unique_ptr<Tween>> tweens_;
    TweenId nextId_ = 1;
    bool stepping_ = false;
};

}  // namespace eng
