#pragma once
// The OpenGL 3.3 renderer: an engine System that draws the scene in lateFrame.
//
//   engine.addSystem<eng::GlRenderer>();          // after the window (its GL context)
//
// What it draws, from Camera::main's point of view, into a multisampled target (4x on a
// graphics card, none on a software rasterizer unless asked; see GlRendererOptions):
//   1. opaque MeshRenderers (a mesh, one material per sub-mesh; those whose placed box
//      lies wholly outside the view are passed over), lit by the first
//      DirectionalLight (or a soft default), grouped by material and mesh so objects
//      that share both go out as one instanced call; a renderer with detail levels
//      draws the level its on-screen radius asks for (engine/render/mesh_detail.hpp);
//   2. a blob shadow under each MeshRenderer with blobShadow set, all in one call;
//   3. transparent MeshRenderers and SpriteRenderers (the backdrop), back to front
//      within their sortingOrder, consecutive sprites of one texture in one call;
//   4. the 3D picture is resolved into the window's framebuffer, and the 2D layer drawn
//      over it there (single-sampled): UI canvases, then the overlay drawers
//      (engine/render/overlay.hpp). The window presents it. The 2D layer is gathered
//      on the CPU (tree walk, text layout, quads) after the 3D draws are flushed, while
//      the rasterizer works on them, and drawn after the resolve in one upload. While
//      the 2D layer hides a large part of the picture with opaque panels, it is gathered
//      first and the 3D is not shaded under them (RenderStats::hiddenBoxes).
//
// GPU copies of textures and meshes are cached and refreshed when their version()
// moves. Pictures handed ahead (engine/render/draw_ahead.hpp) are uploaded and drawn out
// of sight, one per frame from the second frame on, before the scene that shows them. Without a GL
// context the renderer reports why (ok() is false, error() says) and draws nothing. Headless runs
// and tests simply have no GlRenderer.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/render/gl/blob_shadow.hpp"
#include "engine/render/gl/font.hpp"

namespace eng {

class MeshRenderer;
class SpriteRenderer;
class Painter2D;
class Material;
class Texture;

// Multisampling of the 3D picture chosen by the renderer found: kMsaaOnGpu samples on a
// graphics card, none on a software rasterizer (Mesa's llvmpipe and softpipe, SwiftShader,
// Microsoft's), where 4x costs some 40 % of the frame for edges a phone-sized picture
// barely shows.
inline constexpr int kMsaaAuto = -1;
inline constexpr int kMsaaOnGpu = 4;

// Whether a GL_RENDERER string names a software rasterizer.
bool isSoftwareRenderer(std::string_view glRenderer);

struct GlRendererOptions {
    // kMsaaAuto, or the samples wanted: clamped to what the driver offers; below 2: none.
    int msaaSamples = kMsaaAuto;
    gl::BlobShadowSettings shadows{};
    Color shadowColor = Color::black();  // its alpha is shadows.alpha
    std::string regularFont = gl::kDefaultRegularFont;
    std::string boldFont = gl::kDefaultBoldFont;
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshRenderers = 0;  // drawn (after culling)
    int sprites = 0;
    int shadows = 0;
    int uiGraphics = 0;    // UI images and texts drawn
    int textsLaidOut = 0;  // UI texts laid out afresh (the rest drew their kept glyphs)
    // Boxes of the 3D picture left unshaded under the 2D layer's opaque pictures.
    int hiddenBoxes = 0;
    int textureUploads = 0;
    int meshUploads = 0;
    int drawnAhead = 0;  // pictures of the DrawAhead list prepared this frame
};

class GlRenderer : public System {
public:
    explicit GlRenderer(Engine& engine, GlRendererOptions options = {});
    ~GlRenderer() override;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int msaaSamples() const;
    const GlRendererOptions& options() const { return options_; }

    void lateFrame() override;
    // The next frame has workers pack the glyph atlases of the new scene's texts first.
    void sceneLoaded() override;

    // Draws the scene and its UI canvases as they stand again (no engine frame runs, no
    // time passes) with `over` painted on top in place of the overlay drawers: what the
    // window shows while something outside the game (a full-screen advert) holds it.
    // False when nothing could be drawn.
    bool redrawWith(const std::function<void(Painter2D&)>& over);

    // Figures of the last drawn frame.
    const RenderStats& stats() const { return stats_; }

    // Reads the next drawn frame back (the picture as presented, bottom row first).
    void requestCapture() { captureRequested_ = true; }
    bool hasCapture() const { return !capture_.empty(); }
    const Bitmap& capture() const { return capture_; }
    Bitmap takeCapture() { return std::move(capture_); }

    gl::FontLibrary& fonts();

    struct Impl;

private:
    void drawFrame(const std::function<void(Painter2D&)>* over = nullptr);
    // Builds the lit mesh program on first use; false (said once) when it does not build.
    bool meshProgramReady();
    void drawOneAhead(bool cameraFrame);
    void drawAheadInto(const std::shared_ptr<Texture>& texture);
    void drawQuadsAhead(const std::shared_ptr<Texture>& texture);

    GlRendererOptions options_;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    std::string error_;
    RenderStats stats_;
    bool captureRequested_ = false;
    Bitmap capture_;
};

}  // namespace eng
