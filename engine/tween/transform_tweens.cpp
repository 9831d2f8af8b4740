/*
 * Builds tweens for a transform by giving the engine's tween manager a getter, a setter and the
 * owning object as target. The lambdas hold a plain pointer to the transform; the manager checks
 * the target before each write and drops the tween once it is gone.
 */
#include "engine/tween/transform_tweens.hpp"

#include "engine/core/engine.hpp"

namespace eng::tween {

Tween& move(Transform& t, Vec3 end, float duration) {
    Transform* tp = &t;
    return t.object().engine().tweens().to<Vec3>(
        Ref<Handled>(&t.object()), [tp] { return tp->position(); },
        [tp](Vec3 v) { tp->setPosition(v); }, end, duration);
}

Tween& moveLocal(Transform& t, Vec3 end, float duration) {
    Transform* tp = &t;
    return t.object().engine().tweens().to<Vec3>(
        Ref<Handled>(&t.object()), [tp] { return tp->localPosition(); },
        [tp](Vec3 v) { tp->setLocalPosition(v); }, end, duration);
}

Tween& scale(Transform& t, Vec3 end, float duration) {
    Transform* tp = &t;
    return t.object().engine().tweens().to<Vec3>(
        Ref<Handled>(&t.object()), [tp] { return tp->localScale(); },
        [tp](Vec3 v) { tp->setLocalScale(v); }, end, duration);
}

}  // namespace eng::tween
