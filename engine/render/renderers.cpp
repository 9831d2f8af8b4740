/*
 * Reads and writes the first material slot of a mesh renderer.
 */
#include "engine/render/renderers.hpp"

namespace eng {

const std::shared_ptr<Material>& MeshRenderer::material() const {
    // Outlives the call, so an empty list can still return a reference.
    static const std::shared_ptr<Material> none;
    return materials.empty() ? none : materials.front();
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials[0] = std::move(m);
}

}  // namespace eng
