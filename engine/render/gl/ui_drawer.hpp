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

    std::vector<Canvas*> canvases_;
    std::vector<Rect> clips_;  // the screen, then each mask within the one around it
    std::vector<GlyphQuad> glyphs_;
    int drawn_ = 0;
};

}  // namespace eng::gl
