#include "game/art/backdrop_fit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderers.hpp"

namespace hoop::art {

void FitBackdropToView::LateUpdate() {
    if (engine().framesSeen()) fit();  // only the picture reads it
}

void FitBackdropToView::fit() {
    auto* sprite = object().getComponent<eng::SpriteRenderer>();
    if (!camera || !sprite || !sprite->sprite) return;
    const eng::Camera& cam = *camera;
    const eng::Rect px = sprite->sprite->rect();
    if (!(px.width > 0 && px.height > 0) || !(depth > 0)) return;
    const float pictureAspect = px.width / px.height;

    // The view at `depth`: its height, and where the anchor sits on it (0 bottom, 1 top).
    const float viewHeight = 2 * depth * std::tan(cam.fieldOfView * 0.5f * eng::kDeg2Rad);
    const float aspect = cam.aspect();
    eng::ScreenSize screen = engine().screen();
    float anchor = 0.5f;
    if (screen.height > 0) {
        eng::Vec3 s = cam.worldToScreenPoint(horizonAnchor);
        if (s.z > 0 && std::isfinite(s.y))
            anchor = eng::clamp01(s.y / static_cast<float>(screen.height));
    }
    const float h = eng::clampf(horizon, 0.05f, 0.95f);
    // Tall enough to reach the bottom below the horizon and the top above it, and wide
    // enough for the screen's width.
    const float below = std::min(anchor, std::max(coverBelow, 0.0f));
    float height = std::max({viewHeight * aspect / pictureAspect, viewHeight * below / h,
                             viewHeight * (1 - anchor) / (1 - h)}) *
                   1.02f;  // a hair more, so no edge shows
    sprite->size = {height * pictureAspect, height};

    const eng::Transform& ct = cam.transform();
    // The picture's centre, up from the view's centre line.
    float up = (anchor - 0.5f) * viewHeight + (0.5f - h) * height;
    transform().setPositionAndRotation(ct.position() + ct.forward() * depth + ct.up() * up,
                                       ct.rotation());
}

}  // namespace hoop::art
