#pragma once
// Draws the UI canvases (engine/ui) through the frame's painter, after the 3D scene:
// root canvases in sortingOrder (ties: the one created first below), each canvas's
// objects depth first in hierarchy order (parents before children, earlier siblings
// below later ones). Images become their quads (simple, sliced, filled; override
// sprite; colour x material colour), texts are laid out at the pixel size they cover
// on screen (font size x canvas scale x any scale above), so they stay crisp at every
// window size. A RectMask clips its object and everything below it; what lies wholly
// outside the mask (a long list's rows scrolled away) or off the screen is not drawn at
// all, nor is what is too faint to change a pixel.
//
// A text's laid-out glyphs are kept from frame to frame until its string, font size or
// best-fit range, weight, alignment, wrapping, line spacing, box or screen scale changes
// (or its atlas goes): a steady label costs its quads only. Moving it, turning it or
// changing its colour keeps them too.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/gl/font.hpp"
#include "engine/render/painter.hpp"

namespace eng {
class Canvas;
class Image;
class Text;
}  // namespace eng

namespace eng::gl {

class UiDrawer {
public:
    // Graphics drawn by the last draw().
    int draw(Engine& engine, Painter2D& painter, FontLibrary& fonts);
    // Texts the last draw() laid out afresh (the others drew what they kept).
    int textsLaidOut() const { return laidOut_; }

    // The pixel size a Text is laid out at on screen, with best fit when asked for:
    // the largest size in minSize..maxSize (in reference pixels) whose text fits.
    static float screenFontSize(const Text& text, float scale, Rect scaledBox, FontLibrary& fonts);

    // Has workers pack the glyph atlases the canvases' texts will be drawn from (sizes
    // as they stand; best-fit texts are left to their draw), so that a scene's first
    // frame does not pack them one after the other. Returns how many it started.
    int packTextAhead(Engine& engine, FontLibrary& fonts);

private:
    void gatherCanvases(Engine& engine);
    int packObjectAhead(Object& o, FontLibrary& fonts);
    void drawObject(Object& o, Painter2D& painter, FontLibrary& fonts);
    void drawImage(Image& image, Painter2D& painter);
    void drawText(Text& text, Painter2D& painter, FontLibrary& fonts);

    // What a text was last laid out from, and its glyphs.
    struct Layout {
        std::string text;
        TextStyle style;  // its size: the one asked for (best fit: 0); colour unused
        int minSize = 0, maxSize = 0;
        Rect box{};
        float scale = 0;
        std::weak_ptr<Texture> atlas;
        float size = 0;  // laid out at
        std::vector<GlyphQuad> glyphs;
        std::uint64_t lastFrame = 0;
    };
    // Drops what no text drew from for a while (texts destroyed or hidden).
    void forgetUnusedLayouts();

    std::vector<Canvas*> canvases_;
    std::vector<Rect> clips_;  // the screen, then each mask within the one around it
    std::unordered_map<const Text*, Layout> layouts_;
    std::uint64_t frame_ = 0;
    int drawn_ = 0, laidOut_ = 0;
};

}  // namespace eng::gl
