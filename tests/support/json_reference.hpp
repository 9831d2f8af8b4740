#pragma once
// What nlohmann's own parser builds from the same text, made from our reader's tree: kept
// number literals back to doubles, and of members sharing a name one at the first one's
// place with the last value. Lets tests and the fuzz target compare the two readers.
#include <cstdlib>
#include <string>

#include "engine/io/json.hpp"

namespace hr::test {

inline eng::json::Tree asNlohmannBuildsIt(const eng::json::Tree& v) {
    using eng::json::Tree;
    if (eng::json::isNumberLiteral(&v)) {
        const std::string text = *eng::json::asText(&v);
        return Tree(std::strtod(text.c_str(), nullptr));
    }
    if (v.is_array()) {
        Tree out = Tree::array();
        for (const Tree& e : v)
            out.push_back(asNlohmannBuildsIt(e));
        return out;
    }
    if (v.is_object()) {
        Tree out = Tree::object();
        for (const auto& [name, value] : v.get_ref<const Tree::object_t&>())
            out[name] = asNlohmannBuildsIt(value);
        return out;
    }
    return v;
}

}  // namespace hr::test
