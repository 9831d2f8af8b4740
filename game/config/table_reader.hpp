#pragma once
// Reading the stage and ball tables from their JSON text.
//
// The text is an object whose member "StageData" (or "BallsData") is an array of rows.
// A row is an array, or an object whose members are taken by position in text order with
// their names ignored. Integers are read by eng::json::asInt (a JSON number's literal or a
// string's content, sign and digits only, in the 32-bit range; anything else is 0), texts
// by asText (a string's content or a number's literal; anything else is empty). A short
// row reads 0 or empty for what it lacks; a row that is neither array nor object reads as
// all 0 and empty. Rows are kept in file order, whatever their ids.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "game/config/ball_config.hpp"
#include "game/config/stage_config.hpp"

namespace hoop {

inline constexpr std::string_view kStageTablePath = "Config/StageData";
inline constexpr std::string_view kBallTablePath = "Config/BallsData";
inline constexpr std::string_view kStageTableMember = "StageData";
inline constexpr std::string_view kBallTableMember = "BallsData";

// Rows from an already parsed table (a missing or non-array member gives no rows).
void readStageRows(const eng::json::Tree& root, std::vector<StageConfig>& out);
void readBallRows(const eng::json::Tree& root, std::vector<BallConfig>& out);

// Parses `text` and appends its rows to `out`. A text that is not valid JSON gives no
// rows and returns the parse error (the caller decides whether to report it).
std::optional<eng::json::ParseError> readStageTable(std::string_view text,
                                                    std::vector<StageConfig>& out);
std::optional<eng::json::ParseError> readBallTable(std::string_view text,
                                                   std::vector<BallConfig>& out);

}  // namespace hoop
