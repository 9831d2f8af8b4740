#pragma once
// Text through stb_truetype: TrueType fonts rasterised into glyph atlases at the pixel
// size they are drawn at, so text stays crisp at any canvas scale. Atlases are cached
// per (weight, quantised size); a size between cached steps is drawn from the next step
// up, scaled down a little.
//
// The fonts are DejaVu Sans and DejaVu Sans Bold from Debian's fonts-dejavu-core. A
// missing font is one clear error (naming the package to install) and text that draws
// nothing, never a crash.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/painter.hpp"
#include "engine/render/texture.hpp"

namespace eng::gl {

inline constexpr const char* kDefaultRegularFont =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFont =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct GlyphQuad {
    Rect rect;  // screen pixels
    Rect uv;    // in the atlas, 0..1
};

// Decodes one UTF-8 code point at `i` and advances it; malformed bytes read as '?'.
std::uint32_t decodeUtf8(std::string_view s, size_t& i);

class FontLibrary {
public:
    FontLibrary(std::string regularPath = kDefaultRegularFont,
                std::string boldPath = kDefaultBoldFont);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Loads the face on first use; false (after one error line) when it is missing.
    bool available(FontWeight weight);
    // The error of the last failed load, empty when none failed.
    const std::string& error() const { return error_; }

    // Glyph rectangles of `text` laid out in `box` into `out` (cleared first); returns
    // the atlas they come from, or null when nothing is drawn.
    const std::shared_ptr<Texture>* layout(std::string_view text, Rect box, const TextStyle& style,
                                           std::vector<GlyphQuad>& out);
    // One line's width and the line height; lines of a multi-line text are measured to
    // the widest, heights added.
    Vec2 measure(std::string_view text, float size, FontWeight weight);
    // The size of the text laid out as layout() would in a box `width` wide (wrapping
    // when the style says so).
    Vec2 measureBox(std::string_view text, float width, const TextStyle& style);

    // Starts packing the atlas text of `size` is drawn from on a worker, so that its first
    // draw only takes it; false (nothing started) when it is packed or being packed
    // already, the face is missing, or there are no threads (the browser build).
    bool packAhead(FontWeight weight, float size);
    size_t atlasesPackingAhead() const;
    // Lets go of atlases packed ahead that nothing drew (a scene that changed its texts
    // before its first frame); those still being packed stay. Returns how many went.
    int dropUnusedAhead();

    size_t atlasCount() const { return atlases_.size(); }
    // The atlas step a requested pixel size is drawn from.
    static int quantiseSize(float pixels);

private:
    struct Face;
    struct Atlas;
    struct Packed;
    struct Ahead;
    static int atlasKey(FontWeight weight, int px);
    static std::shared_ptr<Texture> makeAtlasTexture(const Face& f, int px, Packed& packed);
    Atlas* atlas(FontWeight weight, float size);
    float advance(const Atlas& a, std::uint32_t cp) const;
    // Splits `text` into lines (at '\n', and at spaces to fit `maxWidth` when wrap).
    void splitLines(std::string_view text, const Atlas& a, float scale, bool wrap, float maxWidth);

    std::string paths_[2];
    std::unique_ptr<Face> faces_[2];
    bool tried_[2] = {false, false};
    std::string error_;
    std::unordered_map<int, std::unique_ptr<Atlas>> atlases_;
    std::unique_ptr<Ahead> ahead_;
    std::uint64_t useClock_ = 0;
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines_;
};

}  // namespace eng::gl
