#pragma once
// An animation clip: keyframed tracks that move, turn and scale named child objects of a
// rig, plus events at set times. A clip is made once by a ClipBuilder, checked there, and
// is immutable afterwards, so one clip can be shared by any number of players.
//
//   auto clip = eng::ClipBuilder("wave")
//                   .rotation("Arm", {{0, {0, 0, 0}}, {0.3f, {0, 0, 80}}},
//                   eng::Interpolation::Smooth) .position("Arm/Hand", {{0, {0, -0.3f, 0}}, {0.3f,
//                   {0, -0.35f, 0}}}) .event(0.3f, "waved") .build();       // none (and a warning
//                   saying why) when a value is bad
//
// Paths name children of the object carrying the player, separated by '/'; "" is that
// object itself. Rotation keys are Euler angles in degrees (z, then x, then y, as
// everywhere in the engine) and are stored as quaternions, each one turned into the same
// hemisphere as the key before it so a track always takes the short way between keys.
//
// Sampling at time t: before the first key a track holds the first value, after the last
// key the last value. Between two keys:
//   Linear  straight-line blend (rotations: normalised blend of the two quaternions);
//   Smooth  cubic through the keys with tangents from the neighbouring keys (flat at the
//           first and last key), so the motion passes every key without a kink.
//
// A clip is refused (build() returns none and logs one warning naming the clip and the
// fault) when a key or event time or a key value is NaN or infinite, a time is negative,
// the keys of a track are not in increasing time order, a track has no keys, the same
// child and channel has two tracks, or an event has no handler name. The clip's length is
// the latest key or event time unless set longer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace eng {

enum class Interpolation : std::uint8_t { Linear, Smooth };
enum class AnimChannel : std::uint8_t { Position, Rotation, Scale };

struct Key3 {
    float time = 0;
    Vec3 value{};
};

struct AnimationEvent {
    float time = 0;
    std::string functionName;  // the message sent to the player's object
    std::string parameter;     // its payload
};

class AnimationClip {
public:
    // One channel of one child. Rotation values are quaternions (x, y, z, w); position and
    // scale use x, y, z and leave w at 0.
    struct Track {
        std::string path;
        AnimChannel channel = AnimChannel::Position;
        Interpolation interpolation = Interpolation::Linear;
        std::vector<float> times;
        std::vector<Vec4> values;         // then, for a smooth track, the tangent at each key
        std::vector<float> inverseSpans;  // 1 / (times[i + 1] - times[i])
    };

    // The tracks of one child, side by side in tracks().
    struct Group {
        std::uint32_t first = 0, count = 0;
    };

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    // Grouped by child, in the order the children first appear in the builder.
    const std::vector<Track>& tracks() const { return tracks_; }
    const std::vector<Group>& groups() const { return groups_; }
    // In time order (events at the same time keep the order they were added in).
    const std::vector<AnimationEvent>& events() const { return events_; }

    // The track's value at `time`. `cursor` remembers the key segment of the last call
    // (start it at 0); sampling forward from there costs one comparison per frame.
    static Vec4 sample(const Track& track, float time, std::uint32_t& cursor);
    // The same before normalising a rotation (for callers that normalise anyway).
    static Vec4 blend(const Track& track, float time, std::uint32_t& cursor);
    static Vec3 asVec3(Vec4 v) { return {v.x, v.y, v.z}; }
    static Quat asQuat(Vec4 v) { return {v.x, v.y, v.z, v.w}; }

private:
    friend class ClipBuilder;
    std::string name_;
    float length_ = 0;
    std::vector<Track> tracks_;
    std::vector<Group> groups_;
    std::vector<AnimationEvent> events_;
};

using AnimClipPtr = std::shared_ptr<const AnimationClip>;

class ClipBuilder {
public:
    explicit ClipBuilder(std::string name);

    ClipBuilder& position(std::string path, std::vector<Key3> keys,
                          Interpolation interpolation = Interpolation::Linear);
    // Keys in Euler degrees.
    ClipBuilder& rotation(std::string path, std::vector<Key3> keys,
                          Interpolation interpolation = Interpolation::Linear);
    ClipBuilder& scale(std::string path, std::vector<Key3> keys,
                       Interpolation interpolation = Interpolation::Linear);
    ClipBuilder& event(float time, std::string functionName, std::string parameter = {});
    // At least this long (a pause after the last key, for instance).
    ClipBuilder& length(float seconds);

    // The checked clip, or none with the reason in `error` (when given) and in the log.
    AnimClipPtr build(std::string* error = nullptr) const;

private:
    struct PendingTrack {
        std::string path;
        AnimChannel channel;
        Interpolation interpolation;
        std::vector<Key3> keys;
    };
    ClipBuilder& add(std::string path, AnimChannel channel, std::vector<Key3> keys,
                     Interpolation interpolation);

    std::string name_;
    float minLength_ = 0;
    std::vector<PendingTrack> tracks_;
    std::vector<AnimationEvent> events_;
};

const char* channelName(AnimChannel channel);

inline Vec4 AnimationClip::blend(const Track& track, float time, std::uint32_t& cursor) {
    const auto n = static_cast<std::uint32_t>(track.times.size());
    const float* times = track.times.data();
    const Vec4* values = track.values.data();
    if (time <= times[0] || n == 1) {
        cursor = 0;
        return values[0];
    }
    if (time >= times[n - 1]) {
        cursor = n - 1;
        return values[n - 1];
    }
    // times[cursor] <= time < times[cursor + 1]
    if (cursor >= n - 1) cursor = n - 2;
    while (times[cursor + 1] <= time)
        ++cursor;
    while (times[cursor] > time)
        --cursor;
    const std::uint32_t i = cursor;
    const float s = (time - times[i]) * track.inverseSpans[i];
    const Vec4 a = values[i], b = values[i + 1];
    if (track.interpolation == Interpolation::Linear)
        return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s,
                a.w + (b.w - a.w) * s};
    // Cubic Hermite: the key values with their tangents scaled to the segment.
    const float h = times[i + 1] - times[i];
    const Vec4 ta = values[n + i], tb = values[n + i + 1];
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = (s3 - 2 * s2 + s) * h;
    const float h01 = -2 * s3 + 3 * s2, h11 = (s3 - s2) * h;
    return {a.x * h00 + ta.x * h10 + b.x * h01 + tb.x * h11,
            a.y * h00 + ta.y * h10 + b.y * h01 + tb.y * h11,
            a.z * h00 + ta.z * h10 + b.z * h01 + tb.z * h11,
            a.w * h00 + ta.w * h10 + b.w * h01 + tb.w * h11};
}

}  // namespace eng
