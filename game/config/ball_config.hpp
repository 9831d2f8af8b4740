#pragma once
// One row of the ball table (assets/Config/BallsData.json), read by position. A text that
// the table does not give (missing, or not a string or number) is empty.
#include <string>

namespace hoop {

struct BallConfig {
    int id = 0;         // ball number, from 1: key "Ball_<id>", material ballMaterials[id - 1]
    std::string image;  // store picture, "Ball/<image>"
    int price = 0;      // coins
    std::string groundImage1;  // court floor material, "_Grounds/Materials/<groundImage1>"
    std::string groundImage2;  // court trim material, "_Grounds/Materials/<groundImage2>"
    std::string groundImage3;  // backdrop picture, "_Grounds/Sprites/<groundImage3>"

    bool operator==(const BallConfig&) const = default;
};

}  // namespace hoop
