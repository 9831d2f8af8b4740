/*
 * Copies one shared material from the court's renderer into this object's own renderer in each
 * late update, leaving the old one in place when a renderer, slot or material is missing.
 */
#include "game/art/court_trim.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/render/renderers.hpp"

namespace hoop::art {

void WearCourtTrim::LateUpdate() {
    if (!engine().framesSeen()) return;  // only the picture reads it
    auto* own = object().getComponent<eng::MeshRenderer>();
    if (!court || !own || courtSlot < 0 || slot < 0) return;
    const auto& from = court->materials;
    // Negative slots are already ruled out, so the cast cannot wrap to a huge index.
    if (static_cast<size_t>(courtSlot) >= from.size() || !from[static_cast<size_t>(courtSlot)])
        return;
    if (static_cast<size_t>(slot) >= own->materials.size()) return;
    own->materials[static_cast<size_t>(slot)] = from[static_cast<size_t>(courtSlot)];
}

}  // namespace hoop::art
