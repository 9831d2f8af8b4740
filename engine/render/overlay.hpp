#pragma once
// Overlay drawers: code that paints over everything else (the sandbox ad network's
// banner strip and full-screen placeholder, the developer overlay). A drawer is called
// once per drawn frame with the frame's painter, in increasing `order`, after the 3D
// scene and the UI canvases.
//
// Headless runs have the system but no renderer, so drawers are kept and never called:
// code that registers one works the same either way.
//
//   if (auto* overlays = engine.system<eng::OverlayDrawers>())
//       bannerDrawer_ = overlays->add([this](eng::Painter2D& p) { drawBanner(p); }, 100);
#include <functional>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/painter.hpp"

namespace eng {

class OverlayDrawers : public System {
public:
    using Drawer = std::function<void(Painter2D&)>;
    explicit OverlayDrawers(Engine& engine) : System(engine) {}

    // Returns an id for remove(); equal orders keep the order of registration.
    int add(Drawer drawer, int order = 0);
    // Unknown ids are ignored. Removing takes effect at once, also from inside a drawer
    // (a removed drawer is not called again, not even later in the same frame, since
    // what it draws may be going away); a drawer added from inside one is first called
    // in the next frame.
    void remove(int id);
    int count() const { return static_cast<int>(entries_.size()); }

    // Calls every drawer (the renderer does this once per frame).
    void paint(Painter2D& painter);

private:
    struct Entry {
        int id;
        int order;
        Drawer drawer;
    };
    void insert(Entry e);

    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    std::vector<int> removed_;
    int nextId_ = 1;
    bool painting_ = false;
};

// The drawers of `engine`, created on first use.
OverlayDrawers& overlayDrawers(Engine& engine);

}  // namespace eng
