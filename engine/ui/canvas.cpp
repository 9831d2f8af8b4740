/*
 * Fits a root canvas to the screen by deriving one scale factor and sizing its rectangle to match.
 * The setters, Awake, OnEnable and Update all go through syncScreen, which lays out again only
 * when a setting or the screen size has changed. While enabled, the canvas is registered with the
 * UI event system if there is one.
 */
#include "engine/ui/canvas.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace eng {
namespace {
// Shared by all canvases, so each Awake takes a higher creation order than the one before.
std::uint64_t g_canvasCount = 0;
}

float Canvas::scaleFactorFor(ScreenSize screen, Vec2 reference, float match) {
    // Unusable sizes give a neutral scale; the negated comparisons also catch NaN.
    if (screen.width < 1 || screen.height < 1 || !(reference.x > 0) || !(reference.y > 0)) return 1;
    // Averaging in log space keeps the two extremes symmetric: a screen twice as wide and
    // half as tall as the reference is scaled by 1.
    float lw = std::log(static_cast<float>(screen.width) / reference.x);
    float lh = std::log(static_cast<float>(screen.height) / reference.y);
    // For a 1600x600 screen and an 800x600 reference, match 0 gives 2, match 1 gives 1 and match
    // 0.5 gives about 1.41.
    return std::exp(lerp(lw, lh, clamp01(match)));
}

void Canvas::setReferenceResolution(Vec2 r) {
    if (!ui::acceptFinite("canvas reference resolution", r)) return;
    if (r.x <= 0 || r.y <= 0) {
        log::warningf("canvas \"%s\": reference resolution %gx%g refused (must be positive)",
                      object().name().c_str(), static_cast<double>(r.x), static_cast<double>(r.y));
        return;
    }
    reference_ = r;
    dirty_ = true;
    syncScreen();
}

void Canvas::setMatchWidthOrHeight(float m) {
    if (!ui::acceptFinite("canvas match", m)) return;
    match_ = clamp01(m);
    dirty_ = true;
    syncScreen();
}

// Uses the cached rectangle while it is alive, otherwise looks it up on the object and adds one if
// there is none.
RectTransform& Canvas::rectTransform() {
    if (RectTransform* r = rect_.get()) return *r;
    RectTransform* r = object().getComponent<RectTransform>();
    if (!r) r = &object().addComponent<RectTransform>();
    rect_ = r;
    return *r;
}

bool Canvas::isRootCanvas() const {
    return object().parent() == nullptr;
}

void Canvas::Awake() {
    creationOrder_ = ++g_canvasCount;
    // Called here so that a canvas that is not a root gets its rectangle too; syncScreen returns
    // early for it.
    rectTransform();
    dirty_ = true;
    syncScreen();
}

void Canvas::OnEnable() {
    if (auto* s = engine().system<UiEventSystem>()) s->addCanvas(*this);
    syncScreen();
}

void Canvas::OnDisable() {
    if (auto* s = engine().system<UiEventSystem>()) s->removeCanvas(*this);
}

void Canvas::Update() {
    syncScreen();
}

// Away from the root, dirty_ stays as it is, so a pending change is applied once the canvas
// becomes a root. Returning to the root also re-arms the warning.
void Canvas::syncScreen() {
    if (!isRootCanvas()) {
        if (!warnedNotRoot_)
            log::warningf("canvas \"%s\" is not a root object; it lays nothing out",
                          object().name().c_str());
        warnedNotRoot_ = true;
        return;
    }
    warnedNotRoot_ = false;
    ScreenSize screen = engine().screen();
    if (!dirty_ && screen == applied_) return;
    // Stored before apply, which reads the size from here.
    applied_ = screen;
    dirty_ = false;
    apply();
}

// Dividing the size by the scale cancels the local scale, so the rectangle covers the screen:
// 1600x1200 at scale 2 gives a size of 800x600 centred at (800, 600).
void Canvas::apply() {
    ScreenSize screen = applied_;
    scale_ = scaleFactorFor(screen, reference_, match_);
    float w = static_cast<float>(screen.width);
    float h = static_cast<float>(screen.height);
    RectTransform& rt = rectTransform();
    transform().setLocalScale({scale_, scale_, 1});
    transform().setLocalRotation(Quat::identity());
    rt.setPlacement({.anchorMin = {0, 0},
                     .anchorMax = {0, 0},
                     .pivot = {0.5f, 0.5f},
                     .anchoredPosition = {w * 0.5f, h * 0.5f},
                     .sizeDelta = {w / scale_, h / scale_}});
}

}  // namespace eng
