/*
 * Checks one line for well-formed UTF-8, then cuts it into object, message and payload in a single
 * pass from left to right. Nothing is copied: the results are views, valid only while the caller's
 * text lives.
 */
#include "host/desktop/host_line.hpp"

namespace host::desktop {
namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// The lead byte gives the number n of bytes that follow and, for some leads, a narrower range for
// the second. C3 A9 passes with n = 1; E0 80 80 fails because 80 is below A0.
bool isUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t n;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0)
                lo = 0xA0;  // overlong
            else if (c == 0xED)
                hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0)
                lo = 0x90;  // overlong
            else if (c == 0xF4)
                hi = 0x8F;  // above U+10FFFF
        } else {
            return false;  // continuation byte, C0/C1, F5..FF
        }
        // The remaining count includes the lead byte, so n + 1 are needed: E2 82 at the end has 2
        // left with n = 2 and fails.
        if (static_cast<std::size_t>(end - p) <= n) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (std::size_t i = 2; i <= n; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += n + 1;
    }
    return true;
}

HostLine parseHostLine(std::string_view line) {
    HostLine out;
    // Comes first, so even a comment line with bad bytes is reported as NotUtf8.
    if (!isUtf8(line)) {
        out.kind = LineKind::NotUtf8;
        return out;
    }
    std::size_t i = 0;
    while (i < line.size() && blank(line[i]))
        ++i;
    if (i == line.size()) return out;  // Empty
    if (line[i] == '#') {
        out.kind = LineKind::Comment;
        return out;
    }
    std::size_t objectStart = i;
    while (i < line.size() && !blank(line[i]))
        ++i;
    out.object = line.substr(objectStart, i - objectStart);
    while (i < line.size() && blank(line[i]))
        ++i;
    // A fresh value, so the object already found is not returned with it.
    if (i == line.size()) return {LineKind::TooFewFields};
    std::size_t messageStart = i;
    while (i < line.size() && !blank(line[i]))
        ++i;
    out.message = line.substr(messageStart, i - messageStart);
    // "Obj Msg  a" keeps one blank and gives the payload " a".
    if (i < line.size()) ++i;  // the one separator before the payload
    out.payload = line.substr(i);
    out.kind = LineKind::Message;
    return out;
}

}  // namespace host::desktop
