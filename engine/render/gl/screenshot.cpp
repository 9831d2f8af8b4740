/*
 * Runs an engine for a number of frames and returns the last as a bitmap, or writes it out as a
 * PNG.
 */
#include "engine/render/gl/screenshot.hpp"

#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/png_writer.hpp"

namespace eng::render {

Bitmap renderFrames(Engine& engine, GlContext& context, int frames) {
    GlRenderer* renderer = engine.system<GlRenderer>();
    if (!renderer || !renderer->ok()) return {};
    // Starts at 1 because the captured frame below is the last: 30 gives 29 here plus one, and 0
    // still gives one.
    for (int i = 1; i < frames; ++i) {
        engine.frame();
        context.swapBuffers();
    }
    // Asked for before the frame runs, so that this frame is the one taken.
    renderer->requestCapture();
    engine.frame();
    context.swapBuffers();
    return renderer->takeCapture();
}

bool saveScreenshot(Engine& engine, GlContext& context, int frames,
                    const std::filesystem::path& path, std::string& error) {
    GlRenderer* renderer = engine.system<GlRenderer>();
    if (!renderer || !renderer->ok()) {
        error = renderer ? renderer->error() : "the engine has no GlRenderer";
        return false;
    }
    Bitmap shot = renderFrames(engine, context, frames);
    return writePng(path, shot, &error);
}

}  // namespace eng::render
