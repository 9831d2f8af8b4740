#include "game/art/mesh_builder.hpp"

namespace hoop::art {

using eng::Vec2;
using eng::Vec3;

MeshBuilder::MeshBuilder(std::string name) : mesh_(std::make_shared<eng::Mesh>()) {
    mesh_->name = std::move(name);
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uv0, Vec2 uv1) {
    // a -> c -> b turns clockwise seen from the front, so (c - a) x (b - a) faces the viewer.
    Vec3 n = eng::cross(c - a, b - a).normalized();
    auto base = static_cast<std::uint32_t>(mesh_->vertices.size());
    mesh_->vertices.push_back({a, n, {uv0.x, uv0.y}});
    mesh_->vertices.push_back({b, n, {uv1.x, uv0.y}});
    mesh_->vertices.push_back({c, n, {uv0.x, uv1.y}});
    mesh_->vertices.push_back({d, n, {uv1.x, uv1.y}});
    mesh_->indices.insert(mesh_->indices.end(),
                          {base, base + 2, base + 1, base + 1, base + 2, base + 3});
}

void MeshBuilder::box(Vec3 centre, Vec3 size) {
    Vec3 h = size * 0.5f;
    slopedBox(centre - h, centre + h, 0);
}

void MeshBuilder::slopedBox(Vec3 lo, Vec3 hi, float rise) {
    // Corner (x, y, z) with the slope applied to y: the box leans with the floor.
    auto p = [&](float x, float y, float z) { return Vec3{x, y + (z - lo.z) * rise, z}; };
    const float x0 = lo.x, x1 = hi.x, y0 = lo.y, y1 = hi.y, z0 = lo.z, z1 = hi.z;
    quad(p(x0, y0, z0), p(x1, y0, z0), p(x0, y1, z0), p(x1, y1, z0));  // front (-z)
    quad(p(x1, y0, z1), p(x0, y0, z1), p(x1, y1, z1), p(x0, y1, z1));  // back (+z)
    quad(p(x0, y0, z1), p(x0, y0, z0), p(x0, y1, z1), p(x0, y1, z0));  // left (-x)
    quad(p(x1, y0, z0), p(x1, y0, z1), p(x1, y1, z0), p(x1, y1, z1));  // right (+x)
    quad(p(x0, y1, z0), p(x1, y1, z0), p(x0, y1, z1), p(x1, y1, z1));  // top (+y)
    quad(p(x0, y0, z1), p(x1, y0, z1), p(x0, y0, z0), p(x1, y0, z0));  // bottom (-y)
}

void MeshBuilder::append(const eng::Mesh& mesh, const eng::Mat4& transform) {
    auto base = static_cast<std::uint32_t>(mesh_->vertices.size());
    // Normals by the inverse transpose; the shapes placed here are only rotated and
    // scaled evenly, where the plain transform of the direction is the same up to length.
    for (const eng::Vertex& v : mesh.vertices)
        mesh_->vertices.push_back({transform.transformPoint(v.position),
                                   transform.transformVector(v.normal).normalized(), v.uv});
    for (std::uint32_t i : mesh.indices)
        mesh_->indices.push_back(base + i);
}

void MeshBuilder::nextSubMesh() {
    auto end = static_cast<std::uint32_t>(mesh_->indices.size());
    mesh_->subMeshes.push_back({subMeshStart_, end - subMeshStart_});
    subMeshStart_ = end;
}

std::shared_ptr<eng::Mesh> MeshBuilder::finish() {
    // A mesh built in one piece stays without sub-meshes (one over all indices).
    if (!mesh_->subMeshes.empty()) nextSubMesh();
    return std::move(mesh_);
}

}  // namespace hoop::art
