#include "game/config/table_check.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "game/config/table_reader.hpp"

namespace hoop {

namespace json = eng::json;

namespace {

// "ball id 17 is missing", "stage ids 2, 4 are missing".
std::string missingIds(const char* what, const std::vector<int>& ids) {
    std::string s = what;
    s += ids.size() == 1 ? " id " : " ids ";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) s += ", ";
        s += std::to_string(ids[i]);
    }
    s += ids.size() == 1 ? " is missing" : " are missing";
    return s;
}

template <class Row>
const Row* firstWithId(const std::vector<Row>& rows, int id) {
    for (const Row& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

template <class Row>
std::vector<int> absentIds(const std::vector<Row>& rows, int count) {
    std::vector<int> absent;
    for (int id = 1; id <= count; ++id)
        if (!firstWithId(rows, id)) absent.push_back(id);
    return absent;
}

// Only what the game cannot do without: the rows it looks up. Odd values in them (a
// stage with no time, a ball with no picture) are the game's to handle.
std::optional<std::string> stageFault(const std::vector<StageConfig>& rows) {
    if (auto absent = absentIds(rows, kRequiredStageCount); !absent.empty())
        return missingIds("stage", absent);
    return std::nullopt;
}

std::optional<std::string> ballFault(const std::vector<BallConfig>& rows) {
    if (auto absent = absentIds(rows, kRequiredBallCount); !absent.empty())
        return missingIds("ball", absent);
    return std::nullopt;
}

// The file to name in messages: the one the resource would be read from, or the .json
// it should be when there is none.
std::string fileName(const eng::Resources& resources, std::string_view path) {
    if (auto file = resources.textFile(path)) return file->generic_string();
    return (resources.assetsDir() / (std::string(path) + ".json")).generic_string();
}

template <class Row>
std::optional<std::string> checkTable(
    eng::Resources& resources, std::string_view path, std::string_view member,
    void (*read)(const json::Tree&, std::vector<Row>&),
    std::optional<std::string> (*fault)(const std::vector<Row>&)) {
    std::string file = fileName(resources, path);
    if (!resources.textFile(path))
        return file + ": missing (the table \"" + std::string(path) + "\" is required)";
    const std::string* text = resources.text(path);
    if (!text) return file + ": cannot be read";
    json::ParseResult parsed = json::parse(*text);
    if (!parsed.ok()) return json::describe(*parsed.error, file);
    const json::Tree* rows = json::member(&parsed.tree, member);
    if (!rows || !rows->is_array())
        return file + ": no \"" + std::string(member) + "\" array at the top level";
    std::vector<Row> table;
    read(parsed.tree, table);
    if (auto problem = fault(table)) return file + ": " + *problem;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> validateTables(eng::Resources& resources) {
    if (auto e = checkTable<StageConfig>(resources, kStageTablePath, kStageTableMember,
                                         readStageRows, stageFault))
        return e;
    return checkTable<BallConfig>(resources, kBallTablePath, kBallTableMember, readBallRows,
                                  ballFault);
}

}  // namespace hoop
