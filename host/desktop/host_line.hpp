#pragma once
// One line of the desktop host's message protocol:
//
//   <object> <message> <payload to the end of the line>
//
// Fields are separated by spaces or tabs; leading blanks are skipped and so are the
// blanks between the object and the message. After the message exactly one blank is
// taken as the separator and everything after it, spaces included, is the payload,
// which may be empty (a line with only two fields). So
//
//   GameSDKManager OnMessageGoogleLogin true
//   GameSDKManager OnMessageFacebookGetScore
//   [{"data":[{"user":{"id":"7","name":"Ann"},"score":40}]}]
//
// deliver "true" and the JSON text as they are. The line must be well-formed UTF-8. A line
// whose first non-blank byte is '#' is a comment.
#include <cstddef>
#include <string_view>

namespace host::desktop {

enum class LineKind {
    Message,       // object, message and payload are set
    Empty,         // nothing but blanks
    Comment,       // '#' ...
    TooFewFields,  // only one field
    NotUtf8,       // a byte sequence that is not UTF-8
};

struct HostLine {
    LineKind kind = LineKind::Empty;
    // Views into the parsed text; set for a Message only.
    std::string_view object;
    std::string_view message;
    std::string_view payload;
};

HostLine parseHostLine(std::string_view line);

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence.
bool isUtf8(std::string_view text);

}  // namespace host::desktop
