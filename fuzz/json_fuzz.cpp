// Feeds arbitrary bytes to the JSON reader and reads every value of whatever it accepts the
// way the table loaders do. Besides crashes and sanitizer reports, it traps when the reader
// contradicts itself or nlohmann's own parser.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/json.hpp"
#include "tests/support/json_reference.hpp"

namespace {

using eng::json::Tree;
namespace json = eng::json;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// Recursion is bounded by the parser's depth limit.
void walk(const Tree* v) {
    std::optional<std::string> text = json::asText(v);
    int32_t n = json::asInt(v);
    check(n == (text ? json::parseInt32(*text).value_or(0) : 0));

    size_t count = json::count(v);
    check(json::at(v, count) == nullptr);
    check(json::firstChild(v) == json::at(v, 0));
    check((count > 0) == (json::firstChild(v) != nullptr) || !v->is_structured());
    if (v->is_object()) {
        // Lookup by name finds the last member of that name.
        // ordered_map's operator[] takes a name; its vector base is read by position.
        const auto& members = static_cast<const std::vector<std::pair<const std::string, Tree>>&>(
            v->get_ref<const Tree::object_t&>());
        for (size_t index = 0; index < members.size(); ++index) {
            bool last = true;
            for (size_t later = index + 1; later < members.size(); ++later)
                last = last && members[later].first != members[index].first;
            if (last) check(json::member(v, members[index].first) == json::at(v, index));
        }
    } else {
        check(json::member(v, "a") == nullptr);
    }
    for (size_t i = 0; i < count; ++i)
        walk(json::at(v, i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    json::ParseResult result = json::parse(text);
    Tree reference = Tree::parse(text, nullptr, /*allow_exceptions=*/false);
    if (result.ok()) {
        if (!reference.is_discarded()) {
            check(hr::test::asNlohmannBuildsIt(result.tree) == reference);
        } else {
            // The one text nlohmann refuses and we take: a number no double holds (read as 0).
            bool overflow = false;
            try {
                (void)Tree::parse(text);
            } catch (const nlohmann::json::out_of_range& e) {
                overflow = e.id == 406;
            } catch (...) {
            }
            check(overflow);
        }
        walk(&result.tree);
    } else {
        const json::ParseError& e = *result.error;
        check(result.tree.is_null());
        check(e.line >= 1 && e.column >= 1);
        check(!json::describe(e, "fuzz").empty());
        for (char c : e.message)
            check(static_cast<unsigned char>(c) < 0x80);
        // Only the depth limit and a NUL byte (nlohmann stops reading there) may reject what
        // nlohmann accepts.
        if (!reference.is_discarded()) {
            check(e.message.starts_with("nested deeper than") ||
                  text.find('\0') != std::string_view::npos);
        }
    }

    // Host payloads are read straight from the bytes too.
    std::optional<int32_t> strict = json::parseInt32(text);
    std::optional<int32_t> spaced = json::parseInt32(text, true);
    if (strict) check(spaced == strict);
    return 0;
}
