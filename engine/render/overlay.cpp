/*
 * Keeps overlay drawers sorted by order and runs them over a painter, and maps a sprite's
 * rectangle to texture coordinates. During a paint pass, additions and removals wait in side lists
 * so the entry list doesn't shift under the loop. They are applied when the pass ends.
 */
#include "engine/render/overlay.hpp"

#include <algorithm>

namespace eng {

void Painter2D::drawSprite(Rect r, const Sprite& sprite, Color tint) {
    if (sprite.texture()) drawImage(r, sprite.texture(), spriteUv(sprite), tint);
}

Rect spriteUv(const Sprite& sprite) {
    const auto& t = sprite.texture();
    if (!t) return {0, 0, 1, 1};
    // Sprite rectangles are in layout pixels too: x 100 in a layout 400 wide gives 0.25.
    const float w = t->layoutWidth(), h = t->layoutHeight();
    Rect r = sprite.rect();
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

int OverlayDrawers::add(Drawer drawer, int order) {
    int id = nextId_++;
    Entry e{id, order, std::move(drawer)};
    if (painting_) {
        // Inserting now could move the drawer that is running; it joins after the frame.
        added_.push_back(std::move(e));
        return id;
    }
    insert(std::move(e));
    return id;
}

void OverlayDrawers::insert(Entry e) {
    int order = e.order;
    // Lands after equal orders: adding 5 to 0, 5, 9 inserts before the 9.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), order,
                               [](int o, const Entry& x) { return o < x.order; });
    entries_.insert(at, std::move(e));
}

void OverlayDrawers::remove(int id) {
    if (painting_) {
        removed_.push_back(id);
        return;
    }
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void OverlayDrawers::paint(Painter2D& painter) {
    painting_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (std::find(removed_.begin(), removed_.end(), entries_[i].id) != removed_.end()) continue;
        Drawer& d = entries_[i].drawer;
        if (d) d(painter);
    }
    // Cleared before the loops below, or remove() would append to the list being walked.
    painting_ = false;
    for (Entry& e : added_)
        insert(std::move(e));
    added_.clear();
    // Runs after the inserts, so a drawer both added and removed during the pass goes too.
    for (int id : removed_)
        remove(id);
    removed_.clear();
}

OverlayDrawers& overlayDrawers(Engine& engine) {
    if (auto* d = engine.system<OverlayDrawers>()) return *d;
    return engine.addSystem<OverlayDrawers>();
}

}  // namespace eng
