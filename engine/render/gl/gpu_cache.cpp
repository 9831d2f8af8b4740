#include "engine/render/gl/gpu_cache.hpp"

#include <algorithm>
#include <cstddef>

#include "engine/core/log.hpp"

namespace eng::gl {

// ---------------------------------------------------------------- textures

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_)
        glDeleteTextures(1, &e.name);
}

void TextureCache::abandon() {
    entries_.clear();
}

GLuint TextureCache::get(const std::shared_ptr<Texture>& texture, UploadStats& stats) {
    if (!texture) return 0;
    auto [it, fresh] = entries_.try_emplace(texture.get());
    Entry& e = it->second;
    // A dead weak reference under a live key: a new texture at a reused address.
    bool same = !fresh && !e.source.expired() && !e.source.owner_before(texture) &&
                !texture.owner_before(e.source);
    if (!same) {
        e.source = texture;
        e.version = 0;
    } else if (e.version == texture->version()) {
        return e.name;
    }
    upload(*texture, e);
    ++stats.textures;
    return e.name;
}

namespace {

// A coverage level halved by the rule halveInto applies to each channel of a colour one.
void halveCoverage(int w, int h, const std::uint8_t* src, int w2, int h2, std::uint8_t* dst) {
    for (int y = 0; y < h2; ++y) {
        const std::uint8_t* r0 =
            src + static_cast<size_t>(std::min(2 * y, h - 1)) * static_cast<size_t>(w);
        const std::uint8_t* r1 =
            src + static_cast<size_t>(std::min(2 * y + 1, h - 1)) * static_cast<size_t>(w);
        std::uint8_t* out = dst + static_cast<size_t>(y) * static_cast<size_t>(w2);
        for (int x = 0; x < w2; ++x) {
            int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            out[x] = static_cast<std::uint8_t>((r0[x0] + r0[x1] + r1[x0] + r1[x1] + 2) / 4);
        }
    }
}

// Scratch this large or smaller stays for the next upload; a larger one (a big
// picture's mipmaps, uploaded once) goes back to the heap at once.
constexpr size_t kKeptScratchBytes = 256 * 1024;

template <typename Texel>
void trim(std::vector<Texel>& v) {
    if (v.capacity() * sizeof(Texel) > kKeptScratchBytes) std::vector<Texel>().swap(v);
}

}  // namespace

void TextureCache::uploadMipmaps(int w, int h, const Rgba8* level0,
                                 const std::vector<std::vector<Rgba8>>& made) {
    // Made on the CPU rather than by glGenerateMipmap: on a software rasterizer (llvmpipe)
    // the first mipmap of each kind of texture compiles a blit program, 60 to 120 ms on
    // the frame that first shows the texture. A picture painted on a worker comes with
    // its levels made there (`made`); any other is halved here.
    const Rgba8* src = level0;
    std::vector<Rgba8>* buffers[2] = {&mipScratch_[0], &mipScratch_[1]};
    for (int level = 1; w > 1 || h > 1; ++level) {
        int w2 = std::max(1, w / 2), h2 = std::max(1, h / 2);
        const size_t n = static_cast<size_t>(w2) * static_cast<size_t>(h2);
        const Rgba8* out = nullptr;
        if (made.size() >= static_cast<size_t>(level) &&
            made[static_cast<size_t>(level - 1)].size() == n) {
            out = made[static_cast<size_t>(level - 1)].data();
        } else {
            std::vector<Rgba8>& dst = *buffers[level % 2];
            dst.resize(n);
            halveInto(w, h, src, w2, h2, dst.data());
            out = dst.data();
        }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w2, h2, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
        src = out;
        w = w2;
        h = h2;
    }
}

void TextureCache::uploadCoverageMipmaps(int w, int h, const std::uint8_t* level0) {
    const std::uint8_t* src = level0;
    for (int level = 1; w > 1 || h > 1; ++level) {
        int w2 = std::max(1, w / 2), h2 = std::max(1, h / 2);
        std::vector<std::uint8_t>& dst = coverageScratch_[level % 2];
        dst.resize(static_cast<size_t>(w2) * static_cast<size_t>(h2));
        halveCoverage(w, h, src, w2, h2, dst.data());
        glTexImage2D(GL_TEXTURE_2D, level, GL_R8, w2, h2, 0, GL_RED, GL_UNSIGNED_BYTE, dst.data());
        src = dst.data();
        w = w2;
        h = h2;
    }
}

void OpaqueBlocks::make(int w, int h, const Rgba8* pixels, bool mips) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    mipmapped = mips;
    const int columns = (width + kBlock - 1) / kBlock, rows = (height + kBlock - 1) / kBlock;
    opaque.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 1);
    whollyOpaque = false;
    if (!pixels) {
        std::fill(opaque.begin(), opaque.end(), 0);
        return;
    }
    bool all = width > 0 && height > 0;
    for (int y = 0; y < height; ++y) {
        const Rgba8* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::uint8_t* blocks = opaque.data() + static_cast<size_t>(y / kBlock) * columns;
        for (int x = 0; x < width; ++x)
            if (row[x].a != 255) {
                blocks[x / kBlock] = 0;
                all = false;
            }
    }
    whollyOpaque = all;
}

bool OpaqueBlocks::opaqueOver(int x0, int y0, int x1, int y1) const {
    if (x0 >= x1 || y0 >= y1 || x0 < 0 || y0 < 0 || x1 > width || y1 > height) return false;
    const int columns = (width + kBlock - 1) / kBlock;
    for (int by = y0 / kBlock; by <= (y1 - 1) / kBlock; ++by)
        for (int bx = x0 / kBlock; bx <= (x1 - 1) / kBlock; ++bx)
            if (!opaque[static_cast<size_t>(by) * static_cast<size_t>(columns) +
                        static_cast<size_t>(bx)])
                return false;
    return true;
}

const OpaqueBlocks* TextureCache::opaqueBlocks(GLuint name) const {
    if (!name) return nullptr;
    for (const auto& [source, e] : entries_)
        if (e.name == name) return e.opaque.width > 0 ? &e.opaque : nullptr;
    return nullptr;
}

const OpaqueBlocks* TextureCache::opaqueBlocksOf(const Texture* texture) const {
    auto it = entries_.find(texture);
    if (it == entries_.end() || !it->second.name) return nullptr;
    return it->second.opaque.width > 0 ? &it->second.opaque : nullptr;
}

void TextureCache::upload(const Texture& t, Entry& e) {
    if (!e.name) glGenTextures(1, &e.name);
    glBindTexture(GL_TEXTURE_2D, e.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The filter is set before the pixels go up: the driver sizes its storage by it,
    // and under the default (mipmapped) filter llvmpipe gives a texture drawn without
    // mipmaps room for them all the same (a third more).
    bool mips = t.filter == FilterMode::Trilinear;
    GLint mag = t.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint min = mips ? GL_LINEAR_MIPMAP_LINEAR : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    GLint wrap = t.wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mips ? 1000 : 0);
    // Row 0 of a Texture is its bottom row, which is where OpenGL starts too.
    bool resize = e.width != t.width() || e.height != t.height() || e.format != t.format;
    if (t.format == TexelFormat::Coverage) {
        // Only the coverage goes up: one byte a texel, read back as white x coverage.
        const std::vector<Rgba8>& px = t.pixels();
        coverage_.resize(px.size());
        std::transform(px.begin(), px.end(), coverage_.begin(), [](const Rgba8& p) { return p.a; });
        if (resize)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width(), t.height(), 0, GL_RED,
                         GL_UNSIGNED_BYTE, coverage_.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), GL_RED, GL_UNSIGNED_BYTE,
                            coverage_.data());
        if (mips) uploadCoverageMipmaps(t.width(), t.height(), coverage_.data());
        t.takeMipmaps();  // colour levels: not what goes up
        e.opaque = {};
    } else {
        e.opaque.make(t.width(), t.height(), t.pixels().data(), mips);
        if (resize)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, t.pixels().data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, t.pixels().data());
        if (mips) {
            const std::vector<std::vector<Rgba8>> made = t.takeMipmaps();
            uploadMipmaps(t.width(), t.height(), t.pixels().data(), made);
        } else {
            t.takeMipmaps();  // none are uploaded
        }
    }
    trim(coverage_);
    for (auto& v : mipScratch_)
        trim(v);
    for (auto& v : coverageScratch_)
        trim(v);
    e.width = t.width();
    e.height = t.height();
    e.format = t.format;
    e.version = t.version();
    // The GPU holds them now; pixels that can be painted again need not stay.
    t.dropPixels();
}

void TextureCache::collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- meshes

MeshCache::~MeshCache() {
    for (auto& [key, e] : entries_)
        release(e.gpu);
}

void MeshCache::abandon() {
    entries_.clear();
}

void MeshCache::release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vertexBuffer) glDeleteBuffers(1, &g.vertexBuffer);
    if (g.indexBuffer) glDeleteBuffers(1, &g.indexBuffer);
    g = {};
}

GpuMesh* MeshCache::get(const std::shared_ptr<Mesh>& mesh, UploadStats& stats) {
    if (!mesh || mesh->vertices.empty() || mesh->indices.empty()) return nullptr;
    auto [it, fresh] = entries_.try_emplace(mesh.get());
    Entry& e = it->second;
    bool same = !fresh && !e.source.expired() && !e.source.owner_before(mesh) &&
                !mesh.owner_before(e.source);
    if (!same) {
        e.source = mesh;
        e.gpu.version = 0;
    } else if (e.gpu.version == mesh->version()) {
        return e.gpu.indexCount ? &e.gpu : nullptr;
    }
    if (!valid(*mesh)) {
        // Remembered as drawn-nothing until the mesh changes again.
        e.gpu.version = mesh->version();
        e.gpu.indexCount = 0;
        return nullptr;
    }
    upload(*mesh, e.gpu);
    ++stats.meshes;
    return &e.gpu;
}

bool MeshCache::valid(const Mesh& m) {
    auto n = static_cast<std::uint32_t>(m.vertices.size());
    auto bad =
        std::find_if(m.indices.begin(), m.indices.end(), [n](std::uint32_t i) { return i >= n; });
    if (bad == m.indices.end()) return true;
    log::errorf("mesh \"%s\" is not drawn: index %u refers past its %u vertices", m.name.c_str(),
                *bad, n);
    return false;
}

void MeshCache::upload(const Mesh& m, GpuMesh& g) {
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vertexBuffer);
        glGenBuffers(1, &g.indexBuffer);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);  // recorded in the VAO
        auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        for (GLuint a = 3; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    } else {
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    }
    size_t vbytes = m.vertices.size() * sizeof(Vertex),
           ibytes = m.indices.size() * sizeof(std::uint32_t);
    // Same size or smaller (the cloth every frame): overwrite in place.
    if (vbytes <= g.vertexCapacity) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), m.vertices.data());
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), m.vertices.data(),
                     GL_DYNAMIC_DRAW);
        g.vertexCapacity = vbytes;
    }
    if (ibytes <= g.indexCapacity) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes),
                        m.indices.data());
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), m.indices.data(),
                     GL_STATIC_DRAW);
        g.indexCapacity = ibytes;
    }
    glBindVertexArray(0);
    g.bounds = m.bounds();
    g.indexCount = m.indices.size();
    g.version = m.version();
}

void MeshCache::collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            release(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void bindInstances(GLuint buffer, size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    size_t base = first * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(
            3 + c, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(
            7 + c, 3, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(InstanceData, normal) + c * 3 * sizeof(float)));
}

}  // namespace eng::gl
