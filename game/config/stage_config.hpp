#pragma once
// One row of the stage table (assets/Config/StageData.json), read by position.
namespace hoop {

struct StageConfig {
    int id = 0;          // stage number, from 1
    int target = 0;      // score of the whole game to reach before this stage's clock runs out
    int time = 0;        // length of the stage's clock, in seconds
    int passReward = 0;  // coins paid when the stage is cleared

    bool operator==(const StageConfig&) const = default;
};

}  // namespace hoop
