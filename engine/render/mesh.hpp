#pragma once
// Triangle meshes in object space. A mesh may be split into sub-meshes (index ranges),
// drawn with the renderer's materials in order: the court's ground uses two.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/io/resources.hpp"

namespace eng {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct Bounds {
    Vec3 min{}, max{};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

class Mesh : public Resource {
public:
    std::string name;
    std::vector<Vertex> vertices;
    // Triangles, wound clockwise when seen from outside (the left-handed convention).
    // The picture on screen is the same in either convention, so the triangles still
    // turn clockwise in OpenGL's window space: the GL renderer sets glFrontFace(GL_CW).
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> subMeshes;  // empty: one sub-mesh over all indices

    // A changed mesh (the net's cloth) bumps this so the GPU copy is refreshed.
    void markChanged() { ++version_; }
    std::uint64_t version() const { return version_; }
    Bounds bounds() const;
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh subMesh(int i) const;
    // Recomputes smooth normals from the triangles.
    void recalculateNormals();

private:
    std::uint64_t version_ = 1;
};

}  // namespace eng
