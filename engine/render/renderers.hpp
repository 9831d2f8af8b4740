#pragma once
// What an object looks like: a mesh with materials, or a sprite. These are plain data;
// the renderer (GL, or the null renderer in tests) reads them each frame.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_detail.hpp"
#include "engine/render/sprite.hpp"

namespace eng {

class MeshRenderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    // Optional simpler copies of `mesh` (mesh_detail.hpp): the GL renderer draws the level
    // that suits the object's size on screen. `mesh` stays the shape everything else reads.
    std::shared_ptr<const MeshDetail> detail;
    // One per sub-mesh; a missing one draws nothing for that sub-mesh.
    std::vector<std::shared_ptr<Material>> materials;
    bool blobShadow = false;  // a soft shadow on the floor under the object
    float blobShadowRadius = 0.5f;
    // Whether other objects' blob shadows may land on this one's top (turn it off for
    // things that are not solid underneath: the ring, the net).
    bool receiveBlobShadows = true;
    // Shadows land on the top face of its mesh as it is turned (a sloping ramp), instead
    // of on the flat top of its world bounds.
    bool blobShadowsFollowTilt = false;
    int sortingOrder = 0;  // among transparent objects: higher draws later

    const std::shared_ptr<Material>& material() const;
    void setMaterial(std::shared_ptr<Material> m);
    // Reuses the existing slots: assigning every frame allocates nothing.
    template <size_t N>
    void setMaterials(const std::array<std::shared_ptr<Material>, N>& ms) {
        materials.resize(N);
        for (size_t i = 0; i < N; ++i)
            materials[i] = ms[i];
    }
};

class SpriteRenderer : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    int sortingOrder = 0;
    // World size of the drawn quad; zero: the sprite's pixel size / pixelsPerUnit.
    Vec2 size{};
};

}  // namespace eng
