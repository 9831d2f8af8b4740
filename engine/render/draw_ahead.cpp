/*
 * A waiting list whose entries leave one at a time, the earliest ready one first, so a picture
 * still being made does not hold back those added after it.
 */
#include "engine/render/draw_ahead.hpp"

#include <utility>

namespace eng {

void DrawAhead::add(std::shared_ptr<Texture> texture, Ready ready) {
    if (!texture) return;
    entries_.push_back({std::move(texture), std::move(ready)});
}

std::shared_ptr<Texture> DrawAhead::takeReady() {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->ready && !it->ready()) continue;
        std::shared_ptr<Texture> t = std::move(it->texture);
        // Erasing destroys the entry, so its texture is moved out first.
        entries_.erase(it);
        return t;
    }
    return nullptr;
}

DrawAhead& drawAhead(Engine& engine) {
    if (auto* d = engine.system<DrawAhead>()) return *d;
    return engine.addSystem<DrawAhead>();
}

}  // namespace eng
