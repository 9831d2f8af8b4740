#pragma once
// The start-up check of the two tables: the game cannot run without them, so the app
// refuses to start (exit code 2) with the message this returns.
#include <optional>
#include <string>

#include "engine/io/resources.hpp"

namespace hoop {

inline constexpr int kRequiredStageCount = 5;  // stages 1..5; higher ones derive from 5
inline constexpr int kRequiredBallCount = 20;  // the store's balls 1..20

// None when both tables are usable. Otherwise one line naming the file and the fault:
//   "assets/Config/StageData.json: line 3, column 7: syntax error ..."
//   "assets/Config/BallsData.json: ball id 17 is missing"
// Checked, stage table first: the file exists and is valid JSON; its top-level member
// ("StageData" / "BallsData") is an array; rows with ids 1..5 (stages) and 1..20 (balls)
// exist.
std::optional<std::string> validateTables(eng::Resources& resources);

}  // namespace hoop
