#pragma once
// One friend of the friends' leaderboard: filled by the native host bridge from the
// host's scores message, shown (and sorted) by the leaderboard panel.
#include <cstdint>
#include <optional>
#include <string>

namespace hoop {

struct FacebookUserInfo {
    std::optional<std::string> id;    // the friend's id at the social service; may be absent
    std::optional<std::string> name;  // display name; may be absent
    std::int32_t score = 0;
    // The picture's address; absent until a picture message for this friend arrives.
    std::optional<std::string> imageSource;

    bool operator==(const FacebookUserInfo&) const = default;
};

}  // namespace hoop
