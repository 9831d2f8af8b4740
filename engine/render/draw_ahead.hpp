#pragma once
// Pictures a scene still to come will draw, handed to the renderer ahead of it. On a
// software rasterizer (llvmpipe) the first draw of each kind of texture compiles a
// program and its first upload copies it: tens of milliseconds on the frame a new scene
// first shows. The GL renderer instead takes one ready picture per frame from this list,
// uploads it and draws it once in each of its pipelines where the frame's clear wipes it
// out, so the frame that first shows it only draws.
//
//   eng::drawAhead(engine).add(texture, [] { return pictureReady(...); });
//
// Headless runs have the list and no renderer: entries wait and cost nothing.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/texture.hpp"

namespace eng {

class DrawAhead : public System {
public:
    // True once the picture's pixels can be read without waiting (a worker is done).
    using Ready = std::function<bool()>;
    explicit DrawAhead(Engine& engine) : System(engine) {}

    // Null textures are ignored; an empty `ready` means ready now.
    void add(std::shared_ptr<Texture> texture, Ready ready = {});
    // The first ready entry in the order added, taken off the list; null when none is.
    std::shared_ptr<Texture> takeReady();
    size_t pending() const { return entries_.size(); }

private:
    struct Entry {
        std::shared_ptr<Texture> texture;
        Ready ready;
    };
    std::vector<Entry> entries_;
};

// The list of `engine`, created on first use.
DrawAhead& drawAhead(Engine& engine);

}  // namespace eng
