#pragma once
// The framebuffer the scene is drawn into: multisampled (4x where the driver has it) at
// the screen's size, resolved into the window's framebuffer at the end of the frame.
//
// A multisampled picture is resolved by a blit. A single-sampled one is a texture,
// copied by drawing one triangle over the window that fetches its texels: an exact
// copy, as the blit's, that a software rasterizer does on its own threads in one pass
// with the 2D layer drawn after it, where a blit of a single-sampled picture is a copy
// on the calling thread and a pass of its own.
#include <epoxy/gl.h>

#include "engine/core/platform.hpp"
#include "engine/render/gl/shader.hpp"

namespace eng::gl {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)creates the buffers when the size or sample count changed; samples below 2
    // mean a plain single-sampled target. False when the driver refuses the framebuffer.
    bool ensure(ScreenSize size, int samples);
    void bind() const;
    // Copies (resolving samples) into framebuffer `to`, which is left bound (the copy
    // leaves blending, depth test, culling and the scissor test off).
    void resolveTo(GLuint to);
    // Whether the last resolveTo drew the copy (false: it blitted).
    bool copiedByDrawing() const { return copiedByDrawing_; }
    int samples() const { return samples_; }
    ScreenSize size() const { return size_; }
    void abandon() {
        fbo_ = color_ = colorTexture_ = depth_ = copyVao_ = 0;
        copy_.abandon();
    }

private:
    void release();
    bool copyReady();
    GLuint fbo_ = 0, color_ = 0, colorTexture_ = 0, depth_ = 0;
    Program copy_;
    GLuint copyVao_ = 0;
    bool copyBuilt_ = false, copyFailed_ = false, copiedByDrawing_ = false;
    ScreenSize size_{0, 0};
    int samples_ = -1;
};

}  // namespace eng::gl
