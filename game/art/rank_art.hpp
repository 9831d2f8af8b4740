#pragma once
// The friends' leaderboard's pictures, painted in code from the palette: the medals of
// places 1, 2 and 3 (gold, silver, bronze, each on a ribbon of its own colour) and the
// default head a row shows until (unless) the friend's picture arrives. One small
// texture, painted on first use (the panel's first opening), shared by the process.
#include <array>
#include <memory>

#include "engine/render/sprite.hpp"

namespace hoop::art {

struct RankArt {
    std::shared_ptr<eng::Texture> texture;
    std::array<std::shared_ptr<eng::Sprite>, 3> medals;  // places 1, 2, 3
    std::shared_ptr<eng::Sprite> defaultHead;
};

const RankArt& rankArt();

}  // namespace hoop::art
