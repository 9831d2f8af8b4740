#pragma once
// GPU copies of textures and meshes, made on first use and refreshed when the source's
// version() moves. Entries are keyed by the source's address and remember it weakly, so
// a new resource that happens to reuse a freed address is uploaded afresh; copies of
// freed resources are deleted by collect(). A coverage texture goes up as one byte a
// texel (GL_R8, coverage in red); the quad program draws it as white x coverage.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/mesh.hpp"
#include "engine/render/texture.hpp"

namespace eng::gl {

struct UploadStats {
    int textures = 0;
    int meshes = 0;
};

// Which texels of an uploaded picture are wholly opaque, by blocks of kBlock x kBlock
// texels (rows from the bottom, as the texture's): what the 2D layer may count on to
// hide what is under it. Made at each upload of an RGBA picture, from its pixels.
struct OpaqueBlocks {
    static constexpr int kBlock = 8;
    int width = 0, height = 0;  // texels
    bool mipmapped = false;
    std::vector<std::uint8_t> opaque;  // one per block, 1 where all its texels have alpha 255
    bool whollyOpaque = false;         // every texel of the picture (and so of its mipmaps)
    void make(int width, int height, const Rgba8* pixels, bool mipmapped);
    // Whether every texel of columns [x0, x1) and rows [y0, y1) is opaque; false for an
    // empty range or one reaching outside the picture.
    bool opaqueOver(int x0, int y0, int x1, int y1) const;
};

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL name of the texture's current pixels; 0 for none.
    GLuint get(const std::shared_ptr<Texture>& texture, UploadStats& stats);
    // What is known of the opacity of the picture uploaded under `name`; null for none
    // (a coverage picture, a name this cache did not make).
    const OpaqueBlocks* opaqueBlocks(GLuint name) const;
    // The same for the picture last uploaded from `texture` (found by its address).
    const OpaqueBlocks* opaqueBlocksOf(const Texture* texture) const;
    void collect();
    void abandon();  // the context is gone: forget the names without deleting them
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<Texture> source;
        GLuint name = 0;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        TexelFormat format = TexelFormat::Rgba8;
        OpaqueBlocks opaque;
    };
    void upload(const Texture& t, Entry& e);
    void uploadMipmaps(int width, int height, const Rgba8* level0,
                       const std::vector<std::vector<Rgba8>>& made);
    void uploadCoverageMipmaps(int width, int height, const std::uint8_t* level0);
    std::unordered_map<const Texture*, Entry> entries_;
    // The levels being made and a coverage texture's bytes; small ones are kept for
    // their capacity (no allocation when a small texture changes every frame).
    std::vector<Rgba8> mipScratch_[2];
    std::vector<std::uint8_t> coverageScratch_[2];
    std::vector<std::uint8_t> coverage_;
};

struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    std::uint64_t version = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;
    size_t indexCount = 0;  // uploaded; draws are clamped to it
    Bounds bounds;          // of the uploaded vertices
};

// Vertex attributes 0..2 come from the mesh; the instanced attributes 3..9 are pointed
// at the frame's instance data before each draw (bindInstances).
class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // Null for a mesh with nothing to draw.
    GpuMesh* get(const std::shared_ptr<Mesh>& mesh, UploadStats& stats);
    // What is known of the opacity of the picture uploaded under `name`; null for none
    // (a coverage picture, a name this cache did not make).
    const OpaqueBlocks* opaqueBlocks(GLuint name) const;
    void collect();
    void abandon();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<Mesh> source;
        GpuMesh gpu;
    };
    void upload(const Mesh& m, GpuMesh& g);
    static void release(GpuMesh& g);
    static bool valid(const Mesh& m);
    std::unordered_map<const Mesh*, Entry> entries_;
};

// One instance: model matrix (16 floats) and normal matrix (9 floats).
struct InstanceData {
    float model[16];
    float normal[9];
};
// Points attributes 3..9 of the bound vertex array at `buffer`, starting at `first`.
void bindInstances(GLuint buffer, size_t first);

}  // namespace eng::gl
