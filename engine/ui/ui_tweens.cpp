/*
 * Turns a component and an end value into a running tween: each function replaces a non-finite end
 * with the current value, then hands the engine's tween manager a getter, a setter, the end and
 * the duration. The lambdas capture raw pointers, so they rely on the Ref passed beside them to
 * stop the tween when the component goes.
 */
#include "engine/ui/ui_tweens.hpp"

#include "engine/core/engine.hpp"

namespace eng::tween {
namespace {

TweenManager& tweensOf(const Component& c) {
    return c.engine().tweens();
}

}  // namespace

Tween& moveRect(RectTransform& rect, Vec3 worldEnd, float duration) {
    Transform* t = &rect.transform();
    // The fallback is read once, during this call, so later movement does not change the end.
    if (!ui::acceptFinite("UI move tween end", worldEnd)) worldEnd = t->position();
    return tweensOf(rect).to<Vec3>(
        Ref<Handled>(&rect), [t] { return t->position(); }, [t](Vec3 v) { t->setPosition(v); },
        worldEnd, duration);
}

Tween& moveRectLocal(RectTransform& rect, Vec3 localEnd, float duration) {
    Transform* t = &rect.transform();
    if (!ui::acceptFinite("UI local move tween end", localEnd)) localEnd = t->localPosition();
    return tweensOf(rect).to<Vec3>(
        Ref<Handled>(&rect), [t] { return t->localPosition(); },
        [t](Vec3 v) { t->setLocalPosition(v); }, localEnd, duration);
}

Tween& moveAnchored(RectTransform& rect, Vec2 end, float duration) {
    RectTransform* r = &rect;
    if (!ui::acceptFinite("UI anchored move tween end", end)) end = r->anchoredPosition();
    return tweensOf(rect).to<Vec2>(
        Ref<Handled>(&rect), [r] { return r->anchoredPosition(); },
        [r](Vec2 v) { r->setAnchoredPosition(v); }, end, duration);
}

Tween& scaleRect(RectTransform& rect, Vec3 end, float duration) {
    Transform* t = &rect.transform();
    if (!ui::acceptFinite("UI scale tween end", end)) end = t->localScale();
    return tweensOf(rect).to<Vec3>(
        Ref<Handled>(&rect), [t] { return t->localScale(); }, [t](Vec3 v) { t->setLocalScale(v); },
        end, duration);
}

Tween& color(Graphic& graphic, Color end, float duration) {
    Graphic* g = &graphic;
    // Channels are tested one by one because the sum of four huge finite values could overflow.
    // The sum below only feeds the warning: one NaN or infinity keeps it non-finite, even infinity
    // plus minus infinity. One bad channel discards the whole end colour.
    if (!isFinite(end.r) || !isFinite(end.g) || !isFinite(end.b) || !isFinite(end.a)) {
        ui::acceptFinite("UI colour tween end", end.a + end.r + end.g + end.b);
        end = g->color;
    }
    return tweensOf(graphic).to<Color>(
        Ref<Handled>(&graphic), [g] { return g->color; }, [g](Color c) { g->color = c; }, end,
        duration);
}

Tween& fade(Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    if (!ui::acceptFinite("UI fade tween end", alpha)) alpha = g->color.a;
    // Only alpha is written, so changes made to red, green and blue meanwhile survive, unlike with
    // color().
    return tweensOf(graphic).to<float>(
        Ref<Handled>(&graphic), [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha,
        duration);
}

}  // namespace eng::tween
