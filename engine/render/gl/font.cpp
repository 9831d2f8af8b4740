#include "engine/render/gl/font.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>

#include <stb_truetype.h>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/core/log.hpp"

namespace eng::gl {
namespace {

// Latin-1: ASCII and the accented letters of the western European languages.
constexpr int kFirstAscii = 32, kAsciiCount = 95;   // ' ' .. '~'
constexpr int kFirstLatin = 160, kLatinCount = 96;  // no-break space .. 'ÿ'
constexpr int kMaxAtlasSize = 160;                  // larger text scales this one up
constexpr size_t kMaxAtlases = 16;
// Advances and line metrics scale linearly with the size, so measuring uses one atlas
// for every size (best fit probes many sizes; building an atlas for each would thrash).
constexpr float kMeasureSize = 32;

float lineSpacingOf(const TextStyle& st) {
    return std::isfinite(st.lineSpacing) && st.lineSpacing > 0 ? st.lineSpacing : 1.0f;
}

int glyphSlot(std::uint32_t cp) {
    if (cp >= kFirstAscii && cp < kFirstAscii + kAsciiCount)
        return static_cast<int>(cp) - kFirstAscii;
    if (cp >= kFirstLatin && cp < kFirstLatin + kLatinCount)
        return kAsciiCount + static_cast<int>(cp) - kFirstLatin;
    return '?' - kFirstAscii;
}

// A font file's bytes. Mapped from the file where the system allows: only the pages
// the glyphs read (their outlines, the tables) come into memory, not the whole face
// (about 750 KB each); read in one go where it does not.
class FontBytes {
public:
    explicit FontBytes(const std::string& path) {
#ifndef __EMSCRIPTEN__
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_size > 0) {
                void* m =
                    ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
                if (m != MAP_FAILED) {
                    mapped_ = static_cast<const unsigned char*>(m);
                    size_ = static_cast<size_t>(st.st_size);
                }
            }
            ::close(fd);
            if (mapped_) return;
        }
#endif
        // In one read: a character at a time, the two faces took milliseconds of start-up.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) return;
        const std::streamoff size = in.tellg();
        if (size <= 0) return;
        read_.resize(static_cast<size_t>(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(read_.data()), size)) read_.clear();
        size_ = read_.size();
    }
    ~FontBytes() {
#ifndef __EMSCRIPTEN__
        if (mapped_) ::munmap(const_cast<unsigned char*>(mapped_), size_);
#endif
    }
    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;

    const unsigned char* data() const {
        return mapped_ ? mapped_ : read_.data();
    }
    size_t size() const {
        return size_;
    }

private:
    const unsigned char* mapped_ = nullptr;
    std::vector<unsigned char> read_;
    size_t size_ = 0;
};

// Packs every glyph of the two ranges into a w x h coverage bitmap (top row first);
// false when they do not fit.
bool packGlyphs(const FontBytes& font, int px, int w, int h, std::vector<unsigned char>& bitmap,
                stbtt_packedchar* chars) {
    bitmap.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, bitmap.data(), w, h, 0, 1, nullptr)) return false;
    stbtt_pack_range ranges[2] = {};
    ranges[0] = {static_cast<float>(px), kFirstAscii, nullptr, kAsciiCount, chars, 0, 0};
    ranges[1] = {static_cast<float>(px), kFirstLatin, nullptr, kLatinCount,
                 chars + kAsciiCount,    0,           0};
    bool ok = stbtt_PackFontRanges(&pc, font.data(), 0, ranges, 2) != 0;
    stbtt_PackEnd(&pc);
    return ok;
}

// The packer's rows run top-down; a Texture's run bottom-up. White, coverage in alpha;
// only the first `h` rows of the packed bitmap are kept.
void coverageToPixels(const std::vector<unsigned char>& bitmap, int w, int h,
                      std::vector<Rgba8>& pixels) {
    pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) +
                   static_cast<size_t>(x)] = {
                255, 255, 255,
                bitmap[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]};
}

using PackedChars = std::array<stbtt_packedchar, kAsciiCount + kLatinCount>;

}  // namespace

// One atlas's glyphs packed (on a worker, or at its first use): where each glyph is, and
// the coverage as pixels.
struct FontLibrary::Packed {
    bool ok = false;
    int width = 0, packed = 0, height = 0;  // packed: the strip's height before the cut
    PackedChars chars{};
    std::vector<Rgba8> pixels;

    // Sized to what it holds: the glyphs are packed into a strip as wide as the smallest
    // power of two whose square is px² x 100 (the 191 glyphs of these fonts, padding
    // included, take about 85), as tall as it takes, then cut to the rows they reach.
    static Packed of(const FontBytes& font, int px) {
        Packed p;
        p.width = 64;
        while (p.width * p.width < px * px * 100 && p.width < 4096)
            p.width *= 2;
        std::vector<unsigned char> bitmap;
        for (p.packed = p.width;; p.packed *= 2) {
            if (packGlyphs(font, px, p.width, p.packed, bitmap, p.chars.data())) break;
            if (p.packed >= 4096) return p;
        }
        p.height = 1;
        for (const stbtt_packedchar& c : p.chars)
            p.height = std::max(p.height, static_cast<int>(c.y1));
        p.height = std::min(p.packed, (p.height + 3) / 4 * 4);
        coverageToPixels(bitmap, p.width, p.height, p.pixels);
        p.ok = true;
        return p;
    }
};

struct FontLibrary::Ahead {
    std::unordered_map<int, std::future<Packed>> pending;  // by atlas key
};

std::uint32_t decodeUtf8(std::string_view s, size_t& i) {
    auto b0 = static_cast<std::uint8_t>(s[i]);
    int extra = b0 < 0x80           ? 0
                : (b0 >> 5) == 0x6  ? 1
                : (b0 >> 4) == 0xe  ? 2
                : (b0 >> 3) == 0x1e ? 3
                                    : -1;
    if (extra == 0) {
        ++i;
        return b0;
    }
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return '?';
    }
    std::uint32_t cp = b0 & (0x3fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto b = static_cast<std::uint8_t>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xc0) != 0x80) {
            ++i;
            return '?';
        }
        cp = (cp << 6) | (b & 0x3fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

struct FontLibrary::Face {
    // Shared with the atlases' repainters, which may outlive the library.
    std::shared_ptr<const FontBytes> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

struct FontLibrary::Atlas {
    int pixelSize = 0;
    float scale = 0;                             // font units -> atlas pixels
    float ascent = 0, descent = 0, lineGap = 0;  // atlas pixels (descent negative)
    stbtt_packedchar chars[kAsciiCount + kLatinCount]{};
    std::shared_ptr<Texture> texture;
    std::uint64_t lastUse = 0;
};

FontLibrary::FontLibrary(std::string regularPath, std::string boldPath)
    : paths_{std::move(regularPath), std::move(boldPath)}, ahead_(std::make_unique<Ahead>()) {}

// A worker still packing is waited for (its future's destructor joins it).
FontLibrary::~FontLibrary() = default;

int FontLibrary::atlasKey(FontWeight weight, int px) {
    return static_cast<int>(weight) * 1000 + px;
}

bool FontLibrary::packAhead(FontWeight weight, float size) {
#ifdef __EMSCRIPTEN__
    // One thread: atlases are packed at their first use.
    (void)weight;
    (void)size;
    return false;
#else
    if (!available(weight)) return false;
    const int px = quantiseSize(size);
    const int key = atlasKey(weight, px);
    if (atlases_.count(key) || ahead_->pending.count(key)) return false;
    ahead_->pending.emplace(
        key, std::async(std::launch::async, [font = faces_[static_cast<size_t>(weight)]->data, px] {
            return Packed::of(*font, px);
        }));
    return true;
#endif
}

int FontLibrary::dropUnusedAhead() {
    int dropped = 0;
    for (auto it = ahead_->pending.begin(); it != ahead_->pending.end();) {
        if (it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            it = ahead_->pending.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

size_t FontLibrary::atlasesPackingAhead() const {
    return ahead_->pending.size();
}

std::shared_ptr<Texture> FontLibrary::makeAtlasTexture(const Face& f, int px, Packed& packed) {
    // Packing is deterministic: the first read takes the packed pixels, and once the GPU
    // holds them (and lets them go) a later read packs them again.
    auto first = std::make_shared<std::vector<Rgba8>>(std::move(packed.pixels));
    auto texture = Texture::lazyWhole(
        packed.width, packed.height, [font = f.data, px, first](std::vector<Rgba8>& out, int, int) {
            if (!first->empty()) {
                out = std::move(*first);
                first->clear();
                return;
            }
            Packed again = Packed::of(*font, px);
            if (again.ok) out = std::move(again.pixels);
        });
    texture->filter = FilterMode::Bilinear;
    texture->format = TexelFormat::Coverage;
    texture->name = "glyphs " + std::to_string(px);
    return texture;
}

int FontLibrary::quantiseSize(float pixels) {
    if (!std::isfinite(pixels) || pixels < 1) return 1;
    int p = static_cast<int>(std::ceil(pixels - 0.01f));
    if (p > 32) p = (p + 1) / 2 * 2;
    if (p > 64) p = (p + 3) / 4 * 4;
    return std::min(p, kMaxAtlasSize);
}

bool FontLibrary::available(FontWeight weight) {
    auto w = static_cast<size_t>(weight);
    if (faces_[w]) return true;
    if (tried_[w]) return false;
    tried_[w] = true;
    auto face = std::make_unique<Face>();
    face->data = std::make_shared<const FontBytes>(paths_[w]);
    if (face->data->size() == 0) {
        error_ = "font " + paths_[w] +
                 " is missing: install the Debian package fonts-dejavu-core; text is not drawn";
        log::error(error_);
        return false;
    }
    if (!stbtt_InitFont(&face->info, face->data->data(),
                        stbtt_GetFontOffsetForIndex(face->data->data(), 0))) {
        error_ = "font " + paths_[w] + " is not a TrueType font; text is not drawn";
        log::error(error_);
        return false;
    }
    stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
    faces_[w] = std::move(face);
    return true;
}

FontLibrary::Atlas* FontLibrary::atlas(FontWeight weight, float size) {
    if (!available(weight)) return nullptr;
    int px = quantiseSize(size);
    int key = atlasKey(weight, px);
    auto it = atlases_.find(key);
    if (it != atlases_.end()) {
        it->second->lastUse = ++useClock_;
        return it->second.get();
    }
    if (atlases_.size() >= kMaxAtlases) {
        auto oldest = std::min_element(
            atlases_.begin(), atlases_.end(),
            [](const auto& a, const auto& b) { return a.second->lastUse < b.second->lastUse; });
        atlases_.erase(oldest);
    }
    const Face& f = *faces_[static_cast<size_t>(weight)];
    auto a = std::make_unique<Atlas>();
    a->pixelSize = px;
    a->scale = stbtt_ScaleForPixelHeight(&f.info, static_cast<float>(px));
    a->ascent = static_cast<float>(f.ascent) * a->scale;
    a->descent = static_cast<float>(f.descent) * a->scale;
    a->lineGap = static_cast<float>(f.lineGap) * a->scale;
    Packed packed;
    if (auto ahead = ahead_->pending.find(key); ahead != ahead_->pending.end()) {
        // Packed on a worker: the same glyphs in the same places as packing it here.
        packed = ahead->second.get();
        ahead_->pending.erase(ahead);
    } else {
        packed = Packed::of(*f.data, px);
    }
    if (!packed.ok) return nullptr;
    std::copy(packed.chars.begin(), packed.chars.end(), a->chars);
    a->texture = makeAtlasTexture(f, px, packed);
    a->lastUse = ++useClock_;
    Atlas* raw = a.get();
    atlases_.emplace(key, std::move(a));
    return raw;
}

float FontLibrary::advance(const Atlas& a, std::uint32_t cp) const {
    return a.chars[glyphSlot(cp)].xadvance;
}

void FontLibrary::splitLines(std::string_view text, const Atlas& a, float scale, bool wrap,
                             float maxWidth) {
    lines_.clear();
    size_t lineBegin = 0, lastSpace = std::string_view::npos;
    float width = 0, widthAtSpace = 0;
    for (size_t i = 0; i < text.size();) {
        size_t at = i;
        std::uint32_t cp = decodeUtf8(text, i);
        if (cp == '\n') {
            lines_.push_back({lineBegin, at, width});
            lineBegin = i;
            width = 0;
            lastSpace = std::string_view::npos;
            continue;
        }
        float adv = advance(a, cp) * scale;
        if (wrap && cp != ' ' && width + adv > maxWidth && lastSpace != std::string_view::npos) {
            lines_.push_back({lineBegin, lastSpace, widthAtSpace});
            lineBegin = lastSpace + 1;
            lastSpace = std::string_view::npos;
            width = 0;
            i = lineBegin;
            continue;
        }
        if (cp == ' ') {
            lastSpace = at;
            widthAtSpace = width;
        }
        width += adv;
    }
    lines_.push_back({lineBegin, text.size(), width});
}

const std::shared_ptr<Texture>* FontLibrary::layout(std::string_view text, Rect box,
                                                    const TextStyle& style,
                                                    std::vector<GlyphQuad>& out) {
    out.clear();
    if (text.empty() || !(style.size > 0)) return nullptr;
    Atlas* a = atlas(style.weight, style.size);
    if (!a) return nullptr;
    float s = style.size / static_cast<float>(a->pixelSize);
    bool snap = std::fabs(s - 1) < 1e-3f;  // drawn at the atlas's own size: whole pixels
    splitLines(text, *a, s, style.wrap, box.width);
    float lineHeight = (a->ascent - a->descent + a->lineGap) * s * lineSpacingOf(style);
    float textHeight =
        (a->ascent - a->descent) * s + lineHeight * static_cast<float>(lines_.size() - 1);
    float top = box.y + box.height;
    if (style.vAlign == VAlign::Middle) top = box.y + box.height * 0.5f + textHeight * 0.5f;
    if (style.vAlign == VAlign::Bottom) top = box.y + textHeight;
    auto atlasWidth = static_cast<float>(a->texture->width()),
         atlasHeight = static_cast<float>(a->texture->height());
    for (size_t l = 0; l < lines_.size(); ++l) {
        const Line& line = lines_[l];
        float x = box.x;
        if (style.hAlign == HAlign::Center) x = box.x + (box.width - line.width) * 0.5f;
        if (style.hAlign == HAlign::Right) x = box.x + box.width - line.width;
        float baseline = top - a->ascent * s - lineHeight * static_cast<float>(l);
        if (snap) {
            x = std::round(x);
            baseline = std::round(baseline);
        }
        for (size_t i = line.begin; i < line.end;) {
            std::uint32_t cp = decodeUtf8(text, i);
            const stbtt_packedchar& c = a->chars[glyphSlot(cp)];
            if (c.x1 > c.x0 && c.y1 > c.y0) {
                Rect r{x + c.xoff * s, baseline - c.yoff2 * s, (c.xoff2 - c.xoff) * s,
                       (c.yoff2 - c.yoff) * s};
                Rect uv{c.x0 / atlasWidth, 1 - c.y1 / atlasHeight, (c.x1 - c.x0) / atlasWidth,
                        (c.y1 - c.y0) / atlasHeight};
                out.push_back({r, uv});
            }
            x += c.xadvance * s;
        }
    }
    return &a->texture;
}

Vec2 FontLibrary::measureBox(std::string_view text, float width, const TextStyle& style) {
    if (!(style.size > 0)) return {};
    Atlas* a = atlas(style.weight, kMeasureSize);
    if (!a) return {};
    float s = style.size / static_cast<float>(a->pixelSize);
    splitLines(text, *a, s, style.wrap, width);
    float w = 0;
    for (const Line& l : lines_)
        w = std::max(w, l.width);
    float lineHeight = (a->ascent - a->descent + a->lineGap) * s * lineSpacingOf(style);
    return {w, (a->ascent - a->descent) * s + lineHeight * static_cast<float>(lines_.size() - 1)};
}

Vec2 FontLibrary::measure(std::string_view text, float size, FontWeight weight) {
    if (!(size > 0)) return {};
    Atlas* a = atlas(weight, kMeasureSize);
    if (!a) return {};
    float s = size / static_cast<float>(a->pixelSize);
    splitLines(text, *a, s, false, 0);
    float w = 0;
    for (const Line& l : lines_)
        w = std::max(w, l.width);
    float lineHeight = (a->ascent - a->descent + a->lineGap) * s;
    return {w, (a->ascent - a->descent) * s + lineHeight * static_cast<float>(lines_.size() - 1)};
}

}  // namespace eng::gl
