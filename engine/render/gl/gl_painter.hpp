#pragma once
// The renderer's Painter2D: rectangles, pictures and text in screen pixels, with
// scissor clipping. What is painted between begin() and end() is only gathered (no GL
// draw call; pictures are uploaded as they are first met); draw() sends it all, in
// the order painted, over whatever framebuffer is bound then.
#include <vector>

#include "engine/render/gl/font.hpp"
#include "engine/render/gl/gpu_cache.hpp"
#include "engine/render/gl/quad_batch.hpp"
#include "engine/render/painter.hpp"

namespace eng::gl {

class GlPainter final : public Painter2D {
public:
    GlPainter(QuadBatch& batch, TextureCache& textures, FontLibrary& fonts, UploadStats& uploads)
        : batch_(batch), textures_(textures), fonts_(fonts), uploads_(uploads) {}

    // Starts gathering a 2D pass over a screen of `size`.
    void begin(ScreenSize size);
    void end();
    // Draws what the last pass gathered (draw calls counted into `drawCalls`).
    void draw(int* drawCalls);
    // What the last pass gathered.
    const QuadList& list() const { return list_; }

    ScreenSize size() const override { return size_; }
    void fillRect(Rect r, Color c) override;
    void drawImage(Rect r, const std::shared_ptr<Texture>& texture, Rect uv, Color tint) override;
    void drawQuad(const Vec2 (&corners)[4], const std::shared_ptr<Texture>& texture, Rect uv,
                  Color tint) override;
    void drawText(std::string_view text, Rect box, const TextStyle& style) override;
    Vec2 measureText(std::string_view text, float size, FontWeight weight) override;
    void pushClip(Rect r) override;
    void popClip() override;

private:
    void applyClip();

    QuadBatch& batch_;
    QuadList list_;
    TextureCache& textures_;
    FontLibrary& fonts_;
    UploadStats& uploads_;
    ScreenSize size_{};
    std::vector<Rect> clips_;
    std::vector<GlyphQuad> glyphs_;
};

}  // namespace eng::gl
