// The start-up check of the tables, on the shipped assets and on broken copies of them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/resources.hpp"
#include "game/config/table_check.hpp"
#include "game/config/table_reader.hpp"

namespace {

namespace fs = std::filesystem;

// Runs validateTables() on the shipped tables and on temporary copies with one or both files
// broken, and checks the error it returns. A test makes a TempAssets, overwrites or removes a file
// in it, then calls check(), which gives no value when the tables pass and otherwise a message
// that begins with the file's path. The shipped files are only read, so tests cannot disturb each
// other through them.
const fs::path kShippedConfig = fs::path(HR_TEST_ASSETS_DIR) / "Config";

// Reads in binary mode so the copies match byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A temporary assets folder holding copies of the shipped tables, to be broken by a test.
struct TempAssets {
    fs::path dir;
    TempAssets() {
        char pattern[] = "/tmp/hooprush-tables-XXXXXX";
        dir = mkdtemp(pattern);
        fs::create_directories(dir / "Config");
        write("StageData.json", readFile(kShippedConfig / "StageData.json"));
        write("BallsData.json", readFile(kShippedConfig / "BallsData.json"));
    }
    ~TempAssets() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream replaces the file's contents and closes at the end of this
        // statement, so the text is on disk before check() reads it.
        std::ofstream(dir / "Config" / name, std::ios::binary) << text;
    }
    std::string file(const std::string& name) const {
        return (dir / "Config" / name).generic_string();
    }
    std::optional<std::string> check() const {
        // A new Resources for each call starts with nothing loaded, so the check sees the files as
        // the test has just left them.
        eng::Resources res(dir);
        return hoop::validateTables(res);
    }
};

TEST(TableCheck, ShippedTablesPass) {
    eng::Resources res(HR_TEST_ASSETS_DIR);
    EXPECT_EQ(hoop::validateTables(res), std::nullopt);
    TempAssets copy;
    EXPECT_EQ(copy.check(), std::nullopt);
}

TEST(TableCheck, MissingFile) {
    TempAssets assets;
    fs::remove(assets.dir / "Config" / "BallsData.json");
    auto error = assets.check();
    ASSERT_TRUE(error);
    // rfind() with position 0 tests for a prefix, so the wording after "missing" is left open.
    EXPECT_EQ(error->rfind(assets.file("BallsData.json") + ": missing", 0), 0u) << *error;
}

TEST(TableCheck, InvalidJsonNamesLineAndColumn) {
    TempAssets assets;
    // The fault is the second comma on the third line: four spaces, then "[1, 15," fills columns 5
    // to 11, which puts it at column 12, counted from 1.
    assets.write("StageData.json", "{\n  \"StageData\": [\n    [1, 15,, 45, 10]\n  ]\n}\n");
    auto error = assets.check();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind(assets.file("StageData.json") + ": line 3, column 12: ", 0), 0u)
        << *error;
}

// Mended: a number no double holds, even in a cell nobody reads, failed the whole table
// and the game refused to start. It reads as 0 now; the rows read on.
TEST(TableCheck, NumbersBeyondAnyRangeReadAsZero) {
    TempAssets assets;
    // 1e400 is beyond the largest double, about 1.8e308. The last number, about 1e20, fits a
    // double but not an int, and reads as 0 too. Ids 1 to 5 are intact, so the check still passes.
    assets.write("StageData.json",
                 "{\"StageData\": [[1, 12, 40, 10, 1e400], [2, 35, 40, 15], [3, 65, 40, 20],"
                 " [4, 1e400, 40, 25], [5, 140, 40, 99999999999999999999]]}");
    EXPECT_EQ(assets.check(), std::nullopt);
    std::vector<hoop::StageConfig> rows;
    ASSERT_EQ(hoop::readStageTable(readFile(assets.dir / "Config" / "StageData.json"), rows),
              std::nullopt);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].passReward, 10);
    EXPECT_EQ(rows[3].target, 0);
    EXPECT_EQ(rows[4].passReward, 0);
}

TEST(TableCheck, FaultsOfTheRows) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        const char* fault;  // what follows "<file>: "
    };
    // In the last case the object does hold "id": 1, but as its second member, and stage 1 is
    // still reported missing: member names do not decide which cell is the id.
    const Case cases[] = {
        {"NoTableMember", "StageData.json", R"({"Stages": []})",
         "no \"StageData\" array at the top level"},
        {"TableNotAnArray", "BallsData.json", R"({"BallsData": {}})",
         "no \"BallsData\" array at the top level"},
        {"MissingStage", "StageData.json",
         R"({"StageData": [[1, 15, 45, 10], [2, 40, 45, 15], [4, 105, 50, 25], [5, 145, 55, 30]]})",
         "stage id 3 is missing"},
        {"OnlyHigherStages", "StageData.json", R"({"StageData": [[6, 15, 45, 10]]})",
         "stage ids 1, 2, 3, 4, 5 are missing"},
        {"ObjectRowsReadByPosition", "StageData.json",
         R"({"StageData": [{"target": 15, "id": 1, "time": 45, "r": 10}, [2, 40, 45, 15], [3, 70, 50, 20],)"
         R"( [4, 105, 50, 25], [5, 145, 55, 30]]})",
         "stage id 1 is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the other table is the shipped one and the file broken by
        // the case before is gone.
        TempAssets assets;
        assets.write(c.file, c.text);
        auto error = assets.check();
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, assets.file(c.file) + ": " + c.fault);
    }
}

TEST(TableCheck, FaultsOfTheBallRows) {
    TempAssets shipped;
    std::string balls = readFile(kShippedConfig / "BallsData.json");
    struct Case {
        const char* name;
        std::string from, to;  // a replacement in the shipped ball table
        const char* fault;
    };
    const Case cases[] = {
        {"MissingBall", "[17, ", "[117, ", "ball id 17 is missing"},
        {"RenumberedBall", "[20, ", "[21, ", "ball id 20 is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = balls;
        size_t at = text.find(c.from);
        // Without this, a change to the shipped table could leave nothing to replace. The bracket
        // and comma in the search text keep it from matching part of a longer number.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        TempAssets assets;
        assets.write("BallsData.json", text);
        auto error = assets.check();
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, assets.file("BallsData.json") + ": " + c.fault);
    }
}

TEST(TableCheck, StageTableIsReportedFirst) {
    TempAssets assets;
    assets.write("StageData.json", "[");
    // Both files are broken, and differently: the stage table is unfinished JSON, while this one
    // is valid JSON without its array. The single error returned has to be about the stage table.
    assets.write("BallsData.json", "{}");
    auto error = assets.check();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("StageData.json"), std::string::npos) << *error;
}

}  // namespace
