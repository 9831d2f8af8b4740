// The checks a picture download shares between the desktop (libcurl) and the browser
// (the page's fetch): what the first bytes say the file is, and outside text fit for a log.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/io/web_image.hpp"

namespace eng {

ImageKind imageKindOf(const std::uint8_t* bytes, std::size_t size) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size is tested first, so no byte is read beyond the buffer, and none at all when it is
    // empty.
    if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return ImageKind::Png;
    if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return ImageKind::Jpeg;
    return ImageKind::Unknown;
}

// The limit counts output bytes and is tested before each input character, so an escape is never
// split and the result can run a little over. With 200, an escape character met at 199 bytes adds
// the four of \x1b, making 203, and "..." follows if text remains.
std::string escapedForLog(std::string_view text, bool forQuotes, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (out.size() >= maxBytes) {
            out += "...";
            break;
        }
        // Unsigned, or bytes from 0x80 up could count as negative, pass the `c < 0x20` test and
        // have UTF-8 text escaped.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!forQuotes && (c == '"' || c == '\\')) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    // Holds a backslash, an x, two digits and the terminator: 5 of the 8 bytes.
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    out += hex;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out;
}

}  // namespace eng
