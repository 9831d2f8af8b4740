#pragma once
// Batches textured, coloured quads into as few draw calls as the textures allow:
// sprites, blob shadows, UI pictures, glyphs and overlay rectangles. A change of
// texture (or an explicit flush, for a state change) sends what has gathered so far.
// A coverage texture (one channel: glyphs) is drawn as white x its red channel.
//
// A QuadList gathers quads with no GL call at all, to be drawn later in one go
// (QuadBatch::draw): the 2D layer is gathered while the rasterizer still works on the
// 3D picture. Its textures are read when the list is drawn.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"
#include "engine/render/gl/shader.hpp"

namespace eng::gl {

struct OpaqueBlocks;

struct QuadVertex {
    float x, y, z;
    float u, v;
    std::uint8_t r, g, b, a;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct QuadCorners {
    Vec3 p[4];
    Vec2 uv[4];
};

// A scissor box in framebuffer pixels.
struct ScissorBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScissorBox&) const = default;
};

// Quads in drawing order, gathered into runs of one texture (0: plain colour), coverage
// flag and scissor box, each run one draw call. A quad joins an earlier run of its kind
// when nothing gathered after that run overlaps it on screen (a label's panels, then
// its texts, each in one call): only quads that share no pixel change places, so the
// picture is the one drawing every quad in order gives. Kept between frames for its
// capacity: clear() keeps the memory.
class QuadList {
public:
    void clear();
    void add(GLuint texture, const QuadCorners& q, Color color, bool coverage = false);
    // An axis-aligned rectangle at depth 0.
    void addRect(GLuint texture, Rect r, Rect uv, Color color, bool coverage = false);
    // Quads added from now on are cut to `box`; null: not cut.
    void setScissor(const ScissorBox* box);

    bool empty() const { return vertices_.empty(); }
    size_t quadCount() const { return vertices_.size() / 4; }
    // The draw calls the list takes (runs; one more per kMaxQuads a run holds).
    size_t runCount() const { return runs_.size(); }

    // The boxes (framebuffer pixels, whole pixels inside the quad) that quads of the list
    // paint wholly opaque: axis-aligned, alpha 1 at every corner, in plain colour or over
    // texels that `blocksOf(texture)` says are all opaque within the filter's reach, cut
    // to their scissor box; only boxes of at least `minPixels` pixels. Whatever lies
    // under such a box is hidden by the 2D layer. Into `out` (cleared first).
    void opaqueBoxes(const std::function<const OpaqueBlocks*(GLuint)>& blocksOf, int minPixels,
                     std::vector<ScissorBox>& out) const;

    // How many runs back a quad looks for one of its kind.
    static constexpr size_t kLookBack = 16;

private:
    friend class QuadBatch;
    struct Box {
        float x0, y0, x1, y1;
        bool overlaps(const Box& o) const {
            return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
    };
    struct Run {
        GLuint texture;
        bool coverage;
        bool scissored;
        ScissorBox scissor;
        Box bounds;                  // of its quads, a pixel wider on every side
        std::uint32_t quads, first;  // first: into ordered_, set when drawn
    };
    // The quads' vertices in run order.
    const std::vector<QuadVertex>& ordered();

    std::vector<QuadVertex> vertices_;  // in the order added
    std::vector<std::uint32_t> runOf_;  // per quad
    std::vector<Run> runs_;
    std::vector<QuadVertex> ordered_;
    std::vector<std::uint32_t> next_;  // per run, while ordering
    bool scissored_ = false;
    ScissorBox scissor_{};
};

class QuadBatch {
public:
    QuadBatch() = default;
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    bool init(std::string& error);
    void abandon();

    // Uses the quad program with this projection; ends any earlier batch.
    void begin(const Mat4& viewProjection, int* drawCalls);
    void add(GLuint texture, const QuadCorners& q, Color color, bool coverage = false);
    // An axis-aligned rectangle at depth 0 (screen pixels under an orthographic view).
    void addRect(GLuint texture, Rect r, Rect uv, Color color, bool coverage = false);
    void flush();
    GLuint whiteTexture() const { return white_; }

    // Draws a gathered list with this projection (ends any earlier batch): one upload for
    // every kMaxQuads quads, one call per run. Leaves the scissor test off.
    void draw(QuadList& list, const Mat4& viewProjection, int* drawCalls);

    static constexpr size_t kMaxQuads = 16384;  // 16-bit indices

private:
    void useCoverage(bool coverage);
    Program program_;
    GLint viewProjection_ = -1, coverageUniform_ = -1;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, white_ = 0;
    GLuint texture_ = 0;
    bool coverage_ = false;
    bool coverageSet_ = false;  // what the program's uniform holds now
    int* drawCalls_ = nullptr;
    std::vector<QuadVertex> vertices_;
};

}  // namespace eng::gl
