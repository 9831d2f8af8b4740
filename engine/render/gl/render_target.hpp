#pragma once
// The framebuffer the scene is drawn into: multisampled (4x where the driver has it) at
// the screen's size, resolved into the window's framebuffer at the end of the frame.
#include <epoxy/gl.h>

#include "engine/core/platform.hpp"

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
    // Copies (resolving samples) into framebuffer `to`.
    void resolveTo(GLuint to) const;
    int samples() const { return samples_; }
    ScreenSize size() const { return size_; }
    void abandon() { fbo_ = color_ = depth_ = 0; }

private:
    void release();
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    ScreenSize size_{0, 0};
    int samples_ = -1;
};

}  // namespace eng::gl
