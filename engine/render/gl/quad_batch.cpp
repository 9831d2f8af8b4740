/*
 * Draws textured, coloured quads in two ways. QuadBatch::add() gathers quads while texture and
 * coverage stay the same and flushes them as one draw call when either changes or the buffer is
 * full. A QuadList instead records quads for later, sorting them into runs that share texture,
 * coverage and scissor, and QuadBatch::draw() plays the runs back through the same program,
 * buffers and indices. init() must succeed before anything is drawn, and begin() must set the
 * matrix before quads are added to the batch. Quads left in a batch are not drawn until flush(),
 * begin() or draw().
 */
#include "engine/render/gl/quad_batch.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/render/gl/gpu_cache.hpp"
#include "engine/render/gl/shader_sources.hpp"

namespace eng::gl {
namespace {

// Rounds to nearest: 0.5 x 255 = 127.5 becomes 128.
std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}

// The corner order (x and y low, x high, y high, both high) is relied on by the index pattern in
// init() and by the tests in opaqueBoxes().
QuadCorners cornersOf(Rect r, Rect uv) {
    return {{{r.x, r.y, 0},
             {r.x + r.width, r.y, 0},
             {r.x, r.y + r.height, 0},
             {r.x + r.width, r.y + r.height, 0}},
            {{uv.x, uv.y},
             {uv.x + uv.width, uv.y},
             {uv.x, uv.y + uv.height},
             {uv.x + uv.width, uv.y + uv.height}}};
}

void pushQuad(std::vector<QuadVertex>& to, const QuadCorners& q, Color color) {
    std::uint8_t r = channel(color.r), g = channel(color.g), b = channel(color.b),
                 a = channel(color.a);
    for (int i = 0; i < 4; ++i)
        to.push_back({q.p[i].x, q.p[i].y, q.p[i].z, q.uv[i].x, q.uv[i].y, r, g, b, a});
}

}  // namespace

// Collects boxes of whole pixels that single quads are sure to cover with alpha 255. Each test
// errs towards leaving a quad out, because a box reported wrongly would let something visible be
// skipped. Positions are taken to be in the pixel units of the scissor boxes. Quads are visited in
// the order they were added, with runOf_ leading to the run that holds their texture and scissor.
void QuadList::opaqueBoxes(const std::function<const OpaqueBlocks*(GLuint)>& blocksOf,
                           int minPixels, std::vector<ScissorBox>& out) const {
    out.clear();
    for (size_t q = 0; q < quadCount(); ++q) {
        const QuadVertex* v = &vertices_[q * 4];
        const Run& run = runs_[runOf_[q]];
        if (run.coverage) continue;
        if (v[0].a != 255 || v[1].a != 255 || v[2].a != 255 || v[3].a != 255) continue;
        // Corners bottom-left, bottom-right, top-left, top-right, the picture laid the
        // same way (no turn, no lean).
        if (!(v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x &&
              v[0].v == v[1].v && v[2].v == v[3].v && v[0].u == v[2].u && v[1].u == v[3].u))
            continue;
        const float x0 = std::min(v[0].x, v[1].x), x1 = std::max(v[0].x, v[1].x);
        const float y0 = std::min(v[0].y, v[2].y), y1 = std::max(v[0].y, v[2].y);
        // Written as negated comparisons so that a NaN is rejected too. The limit of a million
        // keeps the conversions to int below in range.
        if (!(x1 - x0 >= 1 && y1 - y0 >= 1) || !(std::fabs(x0) < 1e6f && std::fabs(y0) < 1e6f &&
                                                 std::fabs(x1) < 1e6f && std::fabs(y1) < 1e6f))
            continue;
        // Rounds inwards, so partly covered edge pixels do not count: 10.2 to 20.7 gives pixels 11
        // up to but not including 20.
        int px0 = static_cast<int>(std::ceil(x0)), px1 = static_cast<int>(std::floor(x1));
        int py0 = static_cast<int>(std::ceil(y0)), py1 = static_cast<int>(std::floor(y1));
        if (run.scissored) {
            px0 = std::max(px0, run.scissor.x);
            py0 = std::max(py0, run.scissor.y);
            px1 = std::min(px1, run.scissor.x + run.scissor.width);
            py1 = std::min(py1, run.scissor.y + run.scissor.height);
        }
        if (px1 <= px0 || py1 <= py0 ||
            static_cast<long>(px1 - px0) * static_cast<long>(py1 - py0) < minPixels)
            continue;
        // Without a texture the quad is plain white times its colour, so the vertex alpha tested
        // above settles it.
        if (run.texture != 0) {
            const OpaqueBlocks* b = blocksOf(run.texture);
            if (!b) continue;
            const float w = static_cast<float>(b->width), h = static_cast<float>(b->height);
            // Minimum and maximum let a mirrored picture pass as well; the range is now in texels.
            const float u0 = std::min(v[0].u, v[1].u) * w, u1 = std::max(v[0].u, v[1].u) * w;
            const float t0 = std::min(v[0].v, v[2].v) * h, t1 = std::max(v[0].v, v[2].v) * h;
            // Bilinear filtering reads a texel round each sample; a minified mipmapped
            // picture reads smaller levels, each texel of level L the average of 2^L
            // texels a side (and the next level up blended in).
            int margin = 1;
            // Texels per pixel on the denser axis; above about 1 the picture is being shrunk and
            // smaller mip levels may be read.
            const float ratio = std::max((u1 - u0) / (x1 - x0), (t1 - t0) / (y1 - y0));
            if (b->mipmapped && ratio > 0.99f) {
                const int levels =
                    static_cast<int>(std::ceil(std::log2(std::max(ratio, 1.0f)))) + 1;
                if (levels > 12) continue;
                // A ratio of 3 gives ceil(1.58) + 1 = 3 levels and a margin of (2 << 3) + 1 = 17
                // texels; a ratio of 1 gives 1 level and 5 texels.
                margin = (2 << levels) + 1;
            }
            if (!(std::fabs(u0) < 1e6f && std::fabs(u1) < 1e6f && std::fabs(t0) < 1e6f &&
                  std::fabs(t1) < 1e6f))
                continue;
            if (!b->opaqueOver(static_cast<int>(std::floor(u0)) - margin,
                               static_cast<int>(std::floor(t0)) - margin,
                               static_cast<int>(std::ceil(u1)) + margin,
                               static_cast<int>(std::ceil(t1)) + margin))
                continue;
        }
        out.push_back({px0, py0, px1 - px0, py1 - py0});
    }
}

// Deleting needs the GL context to be current. After abandon() the names are 0 and these calls are
// skipped.
QuadBatch::~QuadBatch() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (white_) glDeleteTextures(1, &white_);
}

void QuadBatch::abandon() {
    vao_ = vertexBuffer_ = indexBuffer_ = white_ = 0;
    program_.abandon();
}

// If the program does not build, this returns before any buffer, vertex array or texture is made,
// so their names are left as they were.
bool QuadBatch::init(std::string& error) {
    if (!program_.build("quad", shaders::kQuadVertex, shaders::kQuadFragment, error)) return false;
    program_.use();
    viewProjection_ = program_.uniform("uViewProjection");
    glUniform1i(program_.uniform("uTexture"), 0);
    coverageUniform_ = program_.uniform("uCoverage");
    glUniform1i(coverageUniform_, 0);
    // Mirrors the uniform just set to 0; useCoverage() trusts it when deciding whether to call GL.
    coverageSet_ = false;

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, r)));
    std::vector<std::uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        // Indices are 16 bits, so kMaxQuads can be at most 16384 (65536 vertices) before they
        // wrap.
        auto b = static_cast<std::uint16_t>(q * 4);
        // Two triangles of the same winding that share the edge between corners 1 and 2; the
        // second quad gets 4, 6, 5, 5, 6, 7.
        for (int k : {0, 2, 1, 1, 2, 3})
            indices.push_back(static_cast<std::uint16_t>(b + k));
    }
    // The index buffer binding is part of the vertex array's state, so it must be bound while vao_
    // is; later draws need only bind vao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps, without which this one-level texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    vertices_.reserve(1024 * 4);
    return true;
}

void QuadBatch::begin(const Mat4& viewProjection, int* drawCalls) {
    // Pending quads belong to the previous matrix and counter, so they are drawn before either is
    // replaced.
    flush();
    // Kept and written to by later flushes: the counter must outlive them, or be null for no
    // counting.
    drawCalls_ = drawCalls;
    program_.use();
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, &viewProjection.m[0][0]);
}

// Texture 0 stands for the white texel, which is an ordinary RGBA picture, so coverage is turned
// off for it.
void QuadBatch::add(GLuint texture, const QuadCorners& q, Color color, bool coverage) {
    if (!texture) {
        texture = white_;
        coverage = false;
    }
    if (texture != texture_ || coverage != coverage_ || vertices_.size() >= kMaxQuads * 4) {
        // The flush has to come before the new state is stored, since it draws the waiting quads
        // with texture_ and coverage_. It also empties the buffer, so there is room for this quad.
        flush();
        texture_ = texture;
        coverage_ = coverage;
    }
    pushQuad(vertices_, q, color);
}

void QuadBatch::addRect(GLuint texture, Rect r, Rect uv, Color color, bool coverage) {
    add(texture, cornersOf(r, uv), color, coverage);
}

// glUniform1i acts on the program in use, so program_ must be current here; flush() and begin()
// see to that.
void QuadBatch::useCoverage(bool coverage) {
    if (coverage == coverageSet_) return;
    glUniform1i(coverageUniform_, coverage ? 1 : 0);
    coverageSet_ = coverage;
}

void QuadBatch::flush() {
    if (vertices_.empty()) return;
    program_.use();
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(QuadVertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan the old data
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    useCoverage(coverage_);
    // Four vertices become six indices: 3 quads are 12 vertices and 18 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT,
                   nullptr);
    if (drawCalls_) ++*drawCalls_;
    vertices_.clear();
}

// Draws the list run by run, changing GL state only where a run differs from the one before. The
// list is not const because ordered() fills its scratch buffers and each run's `first`, which the
// loop depends on.
void QuadBatch::draw(QuadList& list, const Mat4& viewProjection, int* drawCalls) {
    begin(viewProjection, drawCalls);
    if (list.empty()) return;
    const std::vector<QuadVertex>& vertices = list.ordered();
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glActiveTexture(GL_TEXTURE0);
    // The vertices go up kMaxQuads quads at a time (16-bit indices); a run that crosses
    // the end of one such chunk is drawn in two calls.
    const size_t total = list.quadCount();
    // No quad falls in this chunk, so the first one forces an upload.
    size_t chunk = SIZE_MAX;
    GLuint bound = 0;
    bool scissored = false;
    ScissorBox box{};
    bool boxSet = false;  // whether GL's scissor box is `box`
    glDisable(GL_SCISSOR_TEST);
    for (const QuadList::Run& run : list.runs_) {
        const GLuint texture = run.texture ? run.texture : white_;
        if (texture != bound) {
            glBindTexture(GL_TEXTURE_2D, texture);
            bound = texture;
        }
        useCoverage(run.texture && run.coverage);
        if (run.scissored != scissored) {
            scissored = run.scissored;
            if (scissored)
                glEnable(GL_SCISSOR_TEST);
            else
                glDisable(GL_SCISSOR_TEST);
        }
        // GL keeps its box while the test is off, so a box set before an unscissored run is still
        // good after it.
        if (scissored && (!boxSet || !(run.scissor == box))) {
            box = run.scissor;
            boxSet = true;
            glScissor(box.x, box.y, box.width, box.height);
        }
        for (size_t q = run.first, end = size_t{run.first} + run.quads; q < end;) {
            // Runs lie one after another in `vertices`, so the chunk number only rises and each
            // chunk is uploaded once.
            if (q / kMaxQuads != chunk) {
                chunk = q / kMaxQuads;
                const size_t first = chunk * kMaxQuads, n = std::min(kMaxQuads, total - first);
                auto bytes = static_cast<GLsizeiptr>(n * 4 * sizeof(QuadVertex));
                glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan
                glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data() + first * 4);
            }
            const size_t upTo = std::min(end, (chunk + 1) * kMaxQuads);
            // The index buffer is written for quads 0 to kMaxQuads - 1, so the offset counts from
            // the chunk's start: quad 5 in a chunk begins at byte 5 x 6 x 2 = 60.
            const size_t offset = (q % kMaxQuads) * 6 * sizeof(std::uint16_t);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((upTo - q) * 6), GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(offset));
            if (drawCalls) ++*drawCalls;
            q = upTo;
        }
    }
    // Leaves scissoring off, so the last run's box does not clip what is drawn next.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// Also drops the current scissor; a caller that wants one must set it again. The vectors keep
// their capacity for the next filling.
void QuadList::clear() {
    vertices_.clear();
    runOf_.clear();
    runs_.clear();
    scissored_ = false;
    scissor_ = {};
}

// Applies to quads added from here on; the box is copied, so the caller's need not outlive the
// call.
void QuadList::setScissor(const ScissorBox* box) {
    scissored_ = box != nullptr;
    scissor_ = box ? *box : ScissorBox{};
}

// Puts the quad into an existing run where possible, to save draw calls. Joining an earlier run
// moves the quad in front of every run after it, which shows only if they overlap. With runs A and
// B, a quad of A's kind clear of B's bounds joins A; if it touches B, it starts a third run.
void QuadList::add(GLuint texture, const QuadCorners& q, Color color, bool coverage) {
    if (!texture) coverage = false;
    // Its screen box, a pixel wider on every side: what shares no pixel with it lies
    // wholly outside. A box that is not a number overlaps everything.
    Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Vec3& p : q.p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            b = {-INFINITY, -INFINITY, INFINITY, INFINITY};
            break;
        }
        b = {std::min(b.x0, p.x - 1), std::min(b.y0, p.y - 1), std::max(b.x1, p.x + 1),
             std::max(b.y1, p.y + 1)};
    }
    auto sameKind = [&](const Run& r) {
        return r.texture == texture && r.coverage == coverage && r.scissored == scissored_ &&
               (!scissored_ || r.scissor == scissor_);
    };
    // The latest run of its kind with nothing after it in the way; else a new run.
    size_t join = runs_.size();
    // At most kLookBack runs are searched, which bounds the cost of each add; giving up early
    // costs an extra run but not a wrong picture.
    for (size_t back = 0; back < runs_.size() && back < kLookBack; ++back) {
        const size_t r = runs_.size() - 1 - back;
        if (sameKind(runs_[r])) {
            join = r;
            break;
        }
        // Tested after the kind, because overlapping the run it joins is harmless: the quad is
        // still drawn after that run's earlier quads.
        if (runs_[r].bounds.overlaps(b)) break;
    }
    if (join == runs_.size()) {
        runs_.push_back({texture, coverage, scissored_, scissor_, b, 0, 0});
    } else {
        Box& u = runs_[join].bounds;
        // The bounds must grow with each quad, or later quads could be moved past this one
        // wrongly. One with a position that is not finite makes them infinite.
        u = {std::min(u.x0, b.x0), std::min(u.y0, b.y0), std::max(u.x1, b.x1),
             std::max(u.y1, b.y1)};
    }
    ++runs_[join].quads;
    runOf_.push_back(static_cast<std::uint32_t>(join));
    pushQuad(vertices_, q, color);
}

void QuadList::addRect(GLuint texture, Rect r, Rect uv, Color color, bool coverage) {
    add(texture, cornersOf(r, uv), color, coverage);
}

// A counting sort that keeps the order of adding within a run. For quads in runs 0, 1, 0 the runs
// start at places 0 and 2, and the quads go to 0, 2 and 1. The result is overwritten by the next
// call, and quads added since are missing until then.
const std::vector<QuadVertex>& QuadList::ordered() {
    // Each run's first place, then every quad after the ones of its run before it. (The
    // copies take as much room as the lists they follow have, so they grow only with them.)
    next_.reserve(runs_.capacity());
    ordered_.reserve(vertices_.capacity());
    next_.resize(runs_.size());
    std::uint32_t at = 0;
    for (size_t r = 0; r < runs_.size(); ++r) {
        runs_[r].first = at;
        next_[r] = at;
        at += runs_[r].quads;
    }
    ordered_.resize(vertices_.size());
    for (size_t q = 0; q < runOf_.size(); ++q) {
        const std::uint32_t to = next_[runOf_[q]]++;
        std::copy_n(vertices_.begin() + static_cast<std::ptrdiff_t>(q * 4), 4,
                    ordered_.begin() + static_cast<std::ptrdiff_t>(size_t{to} * 4));
    }
    return ordered_;
}

}  // namespace eng::gl
