#pragma once
// The JSON reader for the stage and ball tables and the native host's message payloads.
//
// parse() never throws: a bad text comes back as a ParseError with the line and column of
// the fault, ready for describe(). The accessors take and return pointers so a lookup into
// a missing member or past the end of a row chains without checks and ends in nullptr,
// which every accessor accepts:
//
//   auto result = eng::json::parse(*text);
//   if (!result.ok()) { log::error(eng::json::describe(*result.error, "Config/StageData")); ... }
//   const Tree* row = json::at(json::member(&result.tree, "stages"), i);
//   int target = json::asInt(json::at(row, 0));   // 0 when the row is shorter
//
// Table rows may be arrays or objects: at() reads an object's members by position in text
// order, ignoring their names.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng::json {

// Ordered, so that object rows keep their text order for at(); plain nlohmann::json sorts
// members by name.
using Tree = nlohmann::ordered_json;

struct ParseError {
    std::string message;  // nlohmann's wording, without its "[json.exception...]" prefix
    int line = 0;         // 1-based; 0 when the failure has no position (out of memory)
    int column = 0;       // 1-based byte column; one past the last byte for a truncated text
};

struct ParseResult {
    Tree tree;  // null when parsing failed
    std::optional<ParseError> error;
    bool ok() const { return !error.has_value(); }
};

// Deep enough for any table or message; shallow enough that nlohmann's recursive copy,
// compare and dump of an accepted tree cannot exhaust the stack.
inline constexpr int kMaxDepth = 256;

// Strict JSON (no comments, no trailing commas, one value; a leading UTF-8 BOM is skipped).
// A container nested more than maxDepth levels deep (a top-level array is level 1) fails
// with "nested deeper than N levels" at its opening bracket; maxDepth <= 0 accepts only a
// bare scalar. The position is the byte where the fault was detected: for an unexpected
// token that is its last byte. Ill-formed UTF-8 inside a string is an error, as are a raw
// NUL byte anywhere. Every member of an object stays, in text order, even when two share a
// name (member() finds the last of them). A number with a fraction or an exponent, or an
// integer beyond 64 bits, is kept as its literal (a binary node of subtype
// kNumberLiteralSubtype, see isNumberLiteral): "1.50" reads back as "1.50", and one too
// large for a double (1e400) is no error.
ParseResult parse(std::string_view text, int maxDepth = kMaxDepth);

// The subtype marking a kept number literal.
inline constexpr std::uint8_t kNumberLiteralSubtype = 0x4e;  // 'N'
bool isNumberLiteral(const Tree* v);

// "<sourceName>: line 3, column 14: <message>"; the position part is left out when the
// error has none, the name part when sourceName is empty.
std::string describe(const ParseError& error, std::string_view sourceName);

// The value of the member called `name` (the last one when several share it); nullptr
// when v is null, not an object, or has no such member.
const Tree* member(const Tree* v, std::string_view name);
// Elements of an array, members of an object; 0 for anything else and for nullptr.
size_t count(const Tree* v);
// An array's element, or an object member's value by its position in text order; nullptr
// when out of range, when v is not a container, or when v is nullptr.
const Tree* at(const Tree* v, size_t index);
inline const Tree* firstChild(const Tree* v) {
    return at(v, 0);
}

// A string's content, or a number's literal: as written for a fraction, an exponent or a
// long integer ("12.0", "1.50", "1e2", "99999999999999999999"), as nlohmann writes an
// integer ("12", "-3"); nullopt for anything else, including nullptr.
std::optional<std::string> asText(const Tree* v);

// The value's text (a string's content or a number's literal) read as a decimal 32-bit
// signed integer by parseInt32 without surrounding space: 12 and "12" give 12, "+7" gives
// 7. Everything else gives 0: fractions and any float literal (12.0, 1e2), true, false,
// null, containers, "", " 12", "12a", values outside the int32 range, and nullptr.
int32_t asInt(const Tree* v);

// An optional '+' or '-', then at least one ASCII digit and nothing else, within the int32
// range (leading zeros are fine). With allowSurroundingSpace, ASCII whitespace (space, \t,
// \n, \v, \f, \r) may come before and after, as host message payloads have it; never
// between the sign and the digits.
std::optional<int32_t> parseInt32(std::string_view text, bool allowSurroundingSpace = false);

}  // namespace eng::json
