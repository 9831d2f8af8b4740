#include "engine/io/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace eng::json {

namespace {

// nlohmann's "number overflow" (a literal such as 1e400 that no double holds).
constexpr int kNumberOverflowId = 406;

// A float literal of the text that was stood in for before parsing, by its place among
// the text's float literals (in text order, as the parser reports them).
struct Restored {
    size_t floatIndex;
    std::string literal;
};

Tree numberLiteral(const std::string& literal) {
    return Tree::binary(std::vector<std::uint8_t>(literal.begin(), literal.end()),
                        kNumberLiteralSubtype);
}

// Builds the tree from nlohmann's SAX events. nlohmann's own parser-callback route would
// also let us stop at a depth, but its end_object rescans the parent container every time,
// which makes a table of n object rows cost O(n^2).
class TreeBuilder final : public nlohmann::json_sax<Tree> {
public:
    TreeBuilder(Tree& root, int maxDepth, const std::vector<Restored>* restored = nullptr)
        : root_(root), maxDepth_(maxDepth), restored_(restored) {}

    bool depthExceeded() const { return depthExceeded_; }
    const std::optional<ParseError>& syntaxError() const { return error_; }
    size_t errorByte() const { return errorByte_; }

    bool null() override { return value(nullptr); }
    bool boolean(bool val) override { return value(val); }
    bool number_integer(number_integer_t val) override { return value(val); }
    bool number_unsigned(number_unsigned_t val) override { return value(val); }
    // A fraction, an exponent or an integer too long for 64 bits: the node keeps the
    // literal as written ("1.50" stays "1.50"), for asText; no such literal is an int32.
    bool number_float(number_float_t, const string_t& literal) override {
        const size_t index = floats_++;
        const std::string* text = &literal;
        if (restored_) {
            for (const Restored& r : *restored_)
                if (r.floatIndex == index) text = &r.literal;
        }
        return value(numberLiteral(*text));
    }
    bool string(string_t& val) override { return value(std::move(val)); }
    // JSON text never produces binary values; kept for completeness of the interface.
    bool binary(binary_t& val) override { return value(Tree::binary(std::move(val))); }

    bool start_object(std::size_t) override { return open(Tree::value_t::object); }
    bool key(string_t& val) override {
        // Every member stays, in text order, also when two share a name (a row read by
        // position sees them all); member() finds the last of a name. ordered_map is a
        // vector of pairs, so appending keeps the order.
        auto& members = static_cast<std::vector<std::pair<const std::string, Tree>>&>(
            stack_.back()->get_ref<Tree::object_t&>());
        members.emplace_back(std::move(val), nullptr);
        pendingMember_ = &members.back().second;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Tree::value_t::array); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error_ = ParseError{ex.what()};
        errorByte_ = position;
        numberOverflow_ = ex.id == kNumberOverflowId;
        return false;
    }
    bool numberOverflow() const { return numberOverflow_; }

private:
    template <typename V>
    bool value(V&& v) {
        put(std::forward<V>(v));
        return true;
    }

    // Stores a finished value where the parser is: the root, the next array element or the
    // member whose key came last. Pointers on the stack stay valid because a container only
    // grows while it is the innermost open one.
    template <typename V>
    Tree* put(V&& value) {
        if (stack_.empty()) {
            root_ = Tree(std::forward<V>(value));
            return &root_;
        }
        Tree& top = *stack_.back();
        if (top.is_array()) {
            top.emplace_back(std::forward<V>(value));
            return &top.back();
        }
        *pendingMember_ = Tree(std::forward<V>(value));
        return pendingMember_;
    }

    bool open(Tree::value_t type) {
        if (stack_.size() >= static_cast<size_t>(maxDepth_)) {
            depthExceeded_ = true;
            return false;
        }
        stack_.push_back(put(type));
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }

    Tree& root_;
    int maxDepth_;
    const std::vector<Restored>* restored_;
    size_t floats_ = 0;
    bool numberOverflow_ = false;
    std::vector<Tree*> stack_;
    Tree* pendingMember_ = nullptr;
    bool depthExceeded_ = false;
    std::optional<ParseError> error_;
    size_t errorByte_ = 0;
};

// The opening bracket that goes one level past maxDepth. Only called when the parser
// stopped there, so the text up to it is valid JSON and tracking strings is enough.
size_t tooDeepByte(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// nlohmann reads "[json.exception.parse_error.101] parse error at line 1, column 2: syntax
// error ..."; we report the position ourselves, so keep only the explanation. Bytes
// outside ASCII (the tail of a bad UTF-8 sequence in "last read") are written as \xNN so
// the message is always valid UTF-8, for the log and for a JSON reply to the host.
std::string cleanMessage(std::string_view what) {
    if (size_t end = what.find("] "); what.starts_with("[json.exception.") && end != what.npos) {
        what.remove_prefix(end + 2);
    }
    if (what.starts_with("parse error")) {
        if (size_t colon = what.find(": "); colon != what.npos) what.remove_prefix(colon + 2);
    }
    std::string out;
    out.reserve(what.size());
    for (char c : what) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

void setPosition(ParseError& error, std::string_view text, size_t byteIndex) {
    if (byteIndex > text.size()) byteIndex = text.size();
    std::string_view before = text.substr(0, byteIndex);
    size_t lineStart = before.rfind('\n');
    lineStart = lineStart == before.npos ? 0 : lineStart + 1;
    size_t lines = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    constexpr size_t kIntMax = std::numeric_limits<int>::max();
    error.line = static_cast<int>(std::min(lines, kIntMax));
    error.column = static_cast<int>(std::min(byteIndex - lineStart + 1, kIntMax));
}

// The text with every float literal that overflows a double (1e400) replaced by a zero of
// the same length ("0e000"), so the parser takes it and every later position stays where
// it was; the originals are handed to the builder to keep. Also counts as float literals
// the integers nlohmann reads as doubles (beyond the 64-bit range), so the places match.
std::string standInForOverflows(std::string_view text, std::vector<Restored>& restored) {
    std::string out(text);
    size_t floatIndex = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        bool isFloat = false;
        while (end < text.size()) {
            const char d = text[end];
            if (d == '.' || d == 'e' || d == 'E')
                isFloat = true;
            else if (!(d == '+' || d == '-' || (d >= '0' && d <= '9')))
                break;
            ++end;
        }
        const std::string literal(text.substr(i, end - i));
        if (!isFloat) {
            // nlohmann reads an integer beyond 64 bits as a double.
            std::uint64_t u = 0;
            std::int64_t v = 0;
            const char* b = literal.data();
            const char* e = b + literal.size();
            isFloat = literal[0] == '-' ? std::from_chars(b, e, v).ec != std::errc()
                                        : std::from_chars(b, e, u).ec != std::errc();
        }
        if (isFloat) {
            if (literal.size() >= 3 && !std::isfinite(std::strtod(literal.c_str(), nullptr))) {
                restored.push_back({floatIndex, literal});
                out.replace(i, literal.size(), "0e" + std::string(literal.size() - 2, '0'));
            }
            ++floatIndex;
        }
        i = end;
    }
    return out;
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ParseResult parse(std::string_view text, int maxDepth) {
    ParseResult result;
    const int depthLimit = std::max(maxDepth, 0);
    // nlohmann's lexer takes a NUL byte for the end of the text, so "[1]\0junk" would pass
    // as [1]. A raw NUL is never valid JSON (inside a string it must be escaped).
    const size_t nul = text.find('\0');
    constexpr std::string_view kNulMessage = "syntax error: unexpected NUL byte";
    try {
        TreeBuilder builder(result.tree, depthLimit);
        bool parsed = Tree::sax_parse(text.begin(), text.end(), &builder);
        // A number too large for a double reads as 0 rather than failing the whole text:
        // parse again with such literals stood in for, keeping their text.
        std::vector<Restored> restored;
        std::optional<TreeBuilder> again;
        if (!parsed && builder.numberOverflow()) {
            const std::string patched = standInForOverflows(text, restored);
            result.tree = nullptr;
            again.emplace(result.tree, depthLimit, &restored);
            parsed = Tree::sax_parse(patched.begin(), patched.end(), &*again);
        }
        const TreeBuilder& done = again ? *again : builder;
        if (parsed && nul == std::string_view::npos) return result;

        ParseError error;
        if (parsed) {
            error.message = kNulMessage;
            setPosition(error, text, nul);
        } else if (done.depthExceeded()) {
            error.message = "nested deeper than " + std::to_string(depthLimit) +
                            (depthLimit == 1 ? " level" : " levels");
            setPosition(error, text, tooDeepByte(text, depthLimit));
        } else if (done.syntaxError()) {
            error.message = cleanMessage(done.syntaxError()->message);
            // nlohmann counts bytes read, so the faulty byte is the last one it read.
            size_t byte = done.errorByte() == 0 ? 0 : done.errorByte() - 1;
            if (byte == nul && error.message.find("end of input") != std::string::npos) {
                error.message = kNulMessage;
            }
            setPosition(error, text, byte);
        } else {
            error.message = "parse stopped without a reason";
        }
        result.error = std::move(error);
    } catch (const std::bad_alloc&) {
        result.error = ParseError{"out of memory while parsing"};
    } catch (const std::exception& e) {
        result.error = ParseError{cleanMessage(e.what())};
    }
    result.tree = nullptr;
    return result;
}

std::string describe(const ParseError& error, std::string_view sourceName) {
    std::string out(sourceName);
    if (!out.empty()) out += ": ";
    if (error.line > 0) {
        out += "line " + std::to_string(error.line) + ", column " + std::to_string(error.column) +
               ": ";
    }
    out += error.message;
    return out;
}

const Tree* member(const Tree* v, std::string_view name) {
    if (v == nullptr || !v->is_object()) return nullptr;
    // The last member of that name, as a repeated name's last value wins.
    const auto& members = v->get_ref<const Tree::object_t&>();
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->first == name) return &it->second;
    return nullptr;
}

size_t count(const Tree* v) {
    if (v == nullptr || !v->is_structured()) return 0;
    return v->size();
}

const Tree* at(const Tree* v, size_t index) {
    if (v == nullptr) return nullptr;
    if (v->is_array()) {
        const auto& elements = v->get_ref<const Tree::array_t&>();
        return index < elements.size() ? &elements[index] : nullptr;
    }
    if (v->is_object()) {
        // ordered_map is a vector of pairs, so position lookup is direct.
        const auto& members = v->get_ref<const Tree::object_t&>();
        return index < members.size() ? &(members.begin() + static_cast<ptrdiff_t>(index))->second
                                      : nullptr;
    }
    return nullptr;
}

bool isNumberLiteral(const Tree* v) {
    return v != nullptr && v->is_binary() && v->get_binary().has_subtype() &&
           v->get_binary().subtype() == kNumberLiteralSubtype;
}

std::optional<std::string> asText(const Tree* v) {
    if (v == nullptr) return std::nullopt;
    if (v->is_string()) return v->get_ref<const std::string&>();
    if (isNumberLiteral(v)) {
        const auto& bytes = v->get_binary();
        return std::string(bytes.begin(), bytes.end());
    }
    // dump() would write a non-finite float (only possible in a tree built in code) as
    // "null", which is no number's text.
    if (v->is_number_float() && !std::isfinite(v->get<double>())) return std::nullopt;
    if (v->is_number()) return v->dump();
    return std::nullopt;
}

int32_t asInt(const Tree* v) {
    if (v == nullptr) return 0;
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Same result as parseInt32(*asText(v)) without formatting the number first: an
    // integer literal is its digits, and a float literal always has '.' or an exponent.
    if (v->is_number_unsigned()) {
        auto n = v->get<uint64_t>();
        return n <= static_cast<uint64_t>(kMax) ? static_cast<int32_t>(n) : 0;
    }
    if (v->is_number_integer()) {
        auto n = v->get<int64_t>();
        return n >= kMin && n <= kMax ? static_cast<int32_t>(n) : 0;
    }
    if (v->is_string()) return parseInt32(v->get_ref<const std::string&>()).value_or(0);
    // A kept float literal has a '.', an exponent or more digits than any int32: never one.
    return 0;
}

std::optional<int32_t> parseInt32(std::string_view text, bool allowSurroundingSpace) {
    if (allowSurroundingSpace) {
        while (!text.empty() && isAsciiSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isAsciiSpace(text.back()))
            text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Magnitude limit is one more on the negative side; stopping as soon as it is passed
    // keeps any number of digits from overflowing.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace eng::json
