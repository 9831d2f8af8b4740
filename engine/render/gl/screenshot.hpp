#pragma once
// Offscreen pictures: run N frames of an engine that draws with a GlRenderer into
// `context`, and read the last one back.
//
//   setenv("SDL_VIDEODRIVER", "offscreen", 1);      // no X server needed
//   auto ctx = eng::GlContext::create({.hidden = true}, error);
//   engine.setScreenSize(ctx->drawableSize());
//   engine.addSystem<eng::GlRenderer>();
//   eng::Bitmap shot = eng::render::renderFrames(engine, *ctx, 30);
//   eng::render::writePng("shot.png", shot);
#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/render/gl/gl_context.hpp"

namespace eng::render {

// At least one frame runs. Empty when the engine has no working GlRenderer.
Bitmap renderFrames(Engine& engine, GlContext& context, int frames);
// renderFrames + writePng; false with the reason in `error`.
bool saveScreenshot(Engine& engine, GlContext& context, int frames,
                    const std::filesystem::path& path, std::string& error);

}  // namespace eng::render
