/*
 * Builds an offscreen framebuffer on demand and copies its colour picture into another one.
 * ensure() has to succeed before bind() and resolveTo(), which use the buffers and the size it
 * left. The sample count decides the colour attachment, a texture when single-sampled and a
 * renderbuffer when multisampled, and resolveTo() tells the two apart by colorTexture_. The copy
 * program is built the first time a texture is resolved and stays when the buffers are replaced.
 */
#include "engine/render/gl/render_target.hpp"

#include <string>

#include "engine/core/log.hpp"

namespace eng::gl {
namespace {
// A multisampled picture resolves only into a framebuffer of its own format on OpenGL ES:
// the browser's canvas has no alpha channel.
#ifdef __EMSCRIPTEN__
constexpr GLenum kColorFormat = GL_RGB8;
#else
constexpr GLenum kColorFormat = GL_RGBA8;
#endif

// One triangle over the whole window, (-1, -1), (3, -1), (-1, 3), from the vertex index:
// no vertex data.
constexpr const char* kCopyVertex = R"(#version 330 core
void main() {
    gl_Position = vec4(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0,
                       0.0, 1.0);
}
)";

// The fragment's own window position is the texel index, so nothing is filtered or scaled; this
// holds because resolveTo() sets a viewport at 0, 0 of the picture's size.
constexpr const char* kCopyFragment = R"(#version 330 core
uniform sampler2D uPicture;
out vec4 fragColor;
void main() {
    fragColor = texelFetch(uPicture, ivec2(gl_FragCoord.xy), 0);
}
)";
}  // namespace

RenderTarget::~RenderTarget() {
    release();
    if (copyVao_) glDeleteVertexArrays(1, &copyVao_);
}

// A zero name means there is no such object, so this can run twice or on a half-built target.
// copyVao_ and the copy program don't depend on the size and are kept.
void RenderTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (colorTexture_) glDeleteTextures(1, &colorTexture_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = colorTexture_ = depth_ = 0;
}

bool RenderTarget::ensure(ScreenSize size, int samples) {
    // 1, 0 and negative counts all become 0, so going from 0 to 1 matches samples_ and rebuilds
    // nothing.
    if (samples < 2) samples = 0;
    if (fbo_ && size == size_ && samples == samples_) return true;
    release();
    size_ = size;
    samples_ = samples;
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (samples == 0) {
        glGenTextures(1, &colorTexture_);
        glBindTexture(GL_TEXTURE_2D, colorTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(kColorFormat), size.width, size.height, 0,
                     kColorFormat == GL_RGB8 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete and its fetches undefined.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_,
                               0);
    } else {
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, kColorFormat, size.width,
                                         size.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // A count of 0 gives ordinary single-sampled storage, so this one call matches either colour
    // attachment.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.width,
                                     size.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // This zeroes fbo_, so the next ensure() tries again even at the same size instead of
    // returning early.
    if (!ok) release();
    return ok;
}

void RenderTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_.width, size_.height);
}

bool RenderTarget::copyReady() {
    if (copyBuilt_) return true;
    if (copyFailed_) return false;
    std::string error;
    if (!copy_.build("picture copy", kCopyVertex, kCopyFragment, error)) {
        // Said once; the blit does the copy instead.
        copyFailed_ = true;
        log::errorf("renderer: %s", error.c_str());
        return false;
    }
    copy_.use();
    // Unit 0 is the one resolveTo() binds the picture to. The program keeps the value, so it is
    // set once, while the program is in use.
    glUniform1i(copy_.uniform("uPicture"), 0);
    glGenVertexArrays(1, &copyVao_);
    copyBuilt_ = true;
    return true;
}

void RenderTarget::resolveTo(GLuint to) {
    copiedByDrawing_ = colorTexture_ != 0 && copyReady();
    // A blit is cut by the scissor box too.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    if (!copiedByDrawing_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        // Both rectangles are equal because a multisampled picture cannot be scaled while it is
        // resolved.
        glBlitFramebuffer(0, 0, size_.width, size_.height, 0, 0, size_.width, size_.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Sets the read and draw bindings together, so later reads don't still come from fbo_.
        glBindFramebuffer(GL_FRAMEBUFFER, to);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, to);
    glViewport(0, 0, size_.width, size_.height);
    copy_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    // A core profile refuses to draw without a bound vertex array, even though the triangle has no
    // attributes.
    glBindVertexArray(copyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);  // the next frame draws into it
}

}  // namespace eng::gl
