#pragma once
// The keys of the saved progress in the preference store: one 32-bit integer each, read
// with the default given here when absent. Nothing else of the game is saved.
#include <charconv>
#include <string_view>

namespace hoop::prefkeys {

inline constexpr std::string_view kCoin = "Coin";             // default 0; never below 0
inline constexpr std::string_view kBallPrefix = "Ball_";      // "Ball_<id>": 1 = owned, default 0
inline constexpr std::string_view kBallUsing = "Ball_Using";  // default 1: id of the ball in use
inline constexpr std::string_view kBestScore = "Best_Score";  // default 0
inline constexpr std::string_view kAudio = "Audio";  // default 1, written at the first read
inline constexpr std::string_view kMusic = "Music";  // default 1, written at the first read
inline constexpr std::string_view kRewardData =
    "RewardData";  // default 0: last cleared stage's reward

inline constexpr int kBallUsingDefault = 1;
inline constexpr int kSwitchOn = 1;

// "Ball_" and the id in decimal without leading zeros ("Ball_7", "Ball_-3"), built in place
// so asking for a ball's key allocates nothing.
class BallKey {
public:
    explicit BallKey(int id) {
        kBallPrefix.copy(buffer_, kBallPrefix.size());
        auto end = std::to_chars(buffer_ + kBallPrefix.size(), buffer_ + sizeof buffer_, id).ptr;
        size_ = static_cast<size_t>(end - buffer_);
    }
    std::string_view view() const { return {buffer_, size_}; }
    operator std::string_view() const { return view(); }

private:
    char buffer_[24] = {};  // "Ball_" + "-2147483648" fits with room to spare
    size_t size_ = 0;
};

}  // namespace hoop::prefkeys
