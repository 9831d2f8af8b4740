/*
 * Turns the JSON text of the stage and ball tables into row structs. The table functions parse the
 * text and pass the tree to the matching row function, which also works on a tree parsed
 * elsewhere. Rows are appended to out in file order, without clearing it first or checking for
 * duplicate ids.
 */
#include "game/config/table_reader.hpp"

namespace hoop {

namespace json = eng::json;

namespace {

std::string textAt(const json::Tree* row, size_t index) {
    auto text = json::asText(json::at(row, index));
    return text ? std::move(*text) : std::string();
}

}  // namespace

void readStageRows(const json::Tree& root, std::vector<StageConfig>& out) {
    const json::Tree* rows = json::member(&root, kStageTableMember);
    if (rows && !rows->is_array()) rows = nullptr;  // an object of rows is not a table
    for (size_t i = 0; i < json::count(rows); ++i) {
        // Columns are fixed by position: [2, 40, 30, 10] becomes stage 2 with target 40, 30
        // seconds and a reward of 10.
        const json::Tree* row = json::at(rows, i);
        StageConfig stage;
        stage.id = json::asInt(json::at(row, 0));
        stage.target = json::asInt(json::at(row, 1));
        stage.time = json::asInt(json::at(row, 2));
        stage.passReward = json::asInt(json::at(row, 3));
        out.push_back(stage);
    }
}

void readBallRows(const json::Tree& root, std::vector<BallConfig>& out) {
    const json::Tree* rows = json::member(&root, kBallTableMember);
    if (rows && !rows->is_array()) rows = nullptr;
    for (size_t i = 0; i < json::count(rows); ++i) {
        const json::Tree* row = json::at(rows, i);
        BallConfig ball;
        ball.id = json::asInt(json::at(row, 0));
        ball.image = textAt(row, 1);
        ball.price = json::asInt(json::at(row, 2));
        ball.groundImage1 = textAt(row, 3);
        ball.groundImage2 = textAt(row, 4);
        ball.groundImage3 = textAt(row, 5);
        out.push_back(std::move(ball));
    }
}

std::optional<json::ParseError> readStageTable(std::string_view text,
                                               std::vector<StageConfig>& out) {
    json::ParseResult parsed = json::parse(text);
    // Rows are read only after the whole text has parsed, so a syntax error leaves out untouched.
    if (!parsed.ok()) return parsed.error;
    readStageRows(parsed.tree, out);
    return std::nullopt;
}

std::optional<json::ParseError> readBallTable(std::string_view text, std::vector<BallConfig>& out) {
    json::ParseResult parsed = json::parse(text);
    if (!parsed.ok()) return parsed.error;
    readBallRows(parsed.tree, out);
    return std::nullopt;
}

}  // namespace hoop
