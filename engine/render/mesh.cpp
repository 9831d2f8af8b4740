/*
 * Computes bounds, index ranges and smooth normals from a mesh's vertex and index lists, afresh on
 * each call.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>

namespace eng {

Bounds Mesh::bounds() const {
    if (vertices.empty()) return {};
    // Starting at a real vertex, not at zero, keeps the origin out of boxes that lie away from it.
    Bounds b{vertices[0].position, vertices[0].position};
    for (const Vertex& v : vertices) {
        b.min = {std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y),
                 std::min(b.min.z, v.position.z)};
        b.max = {std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y),
                 std::max(b.max.z, v.position.z)};
    }
    return b;
}

SubMesh Mesh::subMesh(int i) const {
    if (subMeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size())};
    // With two sub-meshes, i = -1 gives the first and i = 5 the second.
    return subMeshes[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(subMeshes.size()) - 1))];
}

void Mesh::recalculateNormals() {
    for (Vertex& v : vertices)
        v.normal = {};
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vertex& a = vertices[indices[i]];
        Vertex& b = vertices[indices[i + 1]];
        Vertex& c = vertices[indices[i + 2]];
        // Clockwise seen from outside, left-handed: (b - a) x (c - a) points outward.
        Vec3 n = cross(b.position - a.position, c.position - a.position);
        // The cross product's length is twice the triangle's area, so larger triangles weigh more
        // in a shared vertex's normal.
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (Vertex& v : vertices)
        v.normal = v.normal.normalized();
    markChanged();
}

}  // namespace eng
