#pragma once
// Builds the court's own meshes from flat quads, boxes and copies of the engine's ready-made
// meshes, in sub-meshes (one per material of the renderer that draws it). Triangles are
// wound clockwise seen from the front, as engine/render/mesh.hpp wants.
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace hoop::art {

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name);

    // A flat quad seen from its front with u to the right and v up: `a` at (u0, v0), `b`
    // at (u1, v0), `c` at (u0, v1), `d` at (u1, v1). Its normal faces the viewer.
    void quad(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, eng::Vec2 uv0 = {0, 0},
              eng::Vec2 uv1 = {1, 1});
    // An axis-aligned box (all six faces, each a 0..1 picture).
    void box(eng::Vec3 centre, eng::Vec3 size);
    // A box whose bottom and top follow a slope: the quad of the bottom face is raised by
    // `rise` per unit of z (the ramp's walls and pads stand on the sloping floor).
    void slopedBox(eng::Vec3 min, eng::Vec3 max, float rise);
    // Every triangle of `mesh`, placed by `transform`.
    void append(const eng::Mesh& mesh, const eng::Mat4& transform);

    // The triangles added from now on belong to the next sub-mesh.
    void nextSubMesh();
    std::shared_ptr<eng::Mesh> finish();

private:
    std::shared_ptr<eng::Mesh> mesh_;
    std::uint32_t subMeshStart_ = 0;
};

}  // namespace hoop::art
