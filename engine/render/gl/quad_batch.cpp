#include "engine/render/gl/quad_batch.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/gl/shader_sources.hpp"

namespace eng::gl {
namespace {

std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}

}  // namespace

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

bool QuadBatch::init(std::string& error) {
    if (!program_.build("quad", shaders::kQuadVertex, shaders::kQuadFragment, error)) return false;
    program_.use();
    viewProjection_ = program_.uniform("uViewProjection");
    glUniform1i(program_.uniform("uTexture"), 0);
    coverageUniform_ = program_.uniform("uCoverage");
    glUniform1i(coverageUniform_, 0);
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
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, r)));
    std::vector<std::uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        auto b = static_cast<std::uint16_t>(q * 4);
        for (int k : {0, 2, 1, 1, 2, 3})
            indices.push_back(static_cast<std::uint16_t>(b + k));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    vertices_.reserve(1024 * 4);
    return true;
}

void QuadBatch::begin(const Mat4& viewProjection, int* drawCalls) {
    flush();
    drawCalls_ = drawCalls;
    program_.use();
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, &viewProjection.m[0][0]);
}

void QuadBatch::add(GLuint texture, const QuadCorners& q, Color color, bool coverage) {
    if (!texture) {
        texture = white_;
        coverage = false;
    }
    if (texture != texture_ || coverage != coverage_ || vertices_.size() >= kMaxQuads * 4) {
        flush();
        texture_ = texture;
        coverage_ = coverage;
    }
    std::uint8_t r = channel(color.r), g = channel(color.g), b = channel(color.b),
                 a = channel(color.a);
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({q.p[i].x, q.p[i].y, q.p[i].z, q.uv[i].x, q.uv[i].y, r, g, b, a});
}

void QuadBatch::addRect(GLuint texture, Rect r, Rect uv, Color color, bool coverage) {
    QuadCorners q{{{r.x, r.y, 0},
                   {r.x + r.width, r.y, 0},
                   {r.x, r.y + r.height, 0},
                   {r.x + r.width, r.y + r.height, 0}},
                  {{uv.x, uv.y},
                   {uv.x + uv.width, uv.y},
                   {uv.x, uv.y + uv.height},
                   {uv.x + uv.width, uv.y + uv.height}}};
    add(texture, q, color, coverage);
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
    if (coverage_ != coverageSet_) {
        glUniform1i(coverageUniform_, coverage_ ? 1 : 0);
        coverageSet_ = coverage_;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT,
                   nullptr);
    if (drawCalls_) ++*drawCalls_;
    vertices_.clear();
}

}  // namespace eng::gl
