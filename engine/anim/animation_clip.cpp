/*
 * Turns the keys and events gathered by a ClipBuilder into a finished AnimationClip, and
 * normalises sampled rotations. The builder's setters only store what they are given; build()
 * checks it, converts Euler keys to quaternions, precomputes the inverse spans and tangents that
 * blend() reads, then sorts the tracks by child and cuts them into groups. The first fault found
 * ends the build with a null pointer, so a partly filled clip is not handed out. build() copies
 * from the builder and leaves it unchanged, so it can be called again.
 */
#include "engine/anim/animation_clip.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.hpp"

namespace eng {

namespace {

Vec4 sub(Vec4 a, Vec4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vec4 mul(Vec4 a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
float dot4(Vec4 a, Vec4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
Vec4 normalized4(Vec4 v) {
    float n = std::sqrt(dot4(v, v));
    // A length of at most 1e-12, or NaN, gives the identity rotation instead of a division by
    // almost nothing.
    return n > 1e-12f ? mul(v, 1.0f / n) : Vec4{0, 0, 0, 1};
}

// Tangents of a smooth track (per second), kept after the values: flat at both ends,
// otherwise the slope between the neighbouring keys.
void addSmoothTangents(AnimationClip::Track& t) {
    const size_t n = t.times.size();
    std::vector<Vec4> tangents(n, Vec4{});
    // With x values 0, 2, 6 at times 0, 1, 3 the middle tangent is (6 - 0) / (3 - 0) = 2 per
    // second. One or two keys skip the loop, leaving flat tangents.
    for (size_t i = 1; i + 1 < n; ++i)
        tangents[i] =
            mul(sub(t.values[i + 1], t.values[i - 1]), 1.0f / (t.times[i + 1] - t.times[i - 1]));
    // values now holds 2n entries, with the tangent of key i at n + i, where blend() looks for it.
    // The key count must therefore be taken from times, not from values.
    t.values.insert(t.values.end(), tangents.begin(), tangents.end());
}

}  // namespace

const char* channelName(AnimChannel channel) {
    switch (channel) {
        case AnimChannel::Position:
            return "position";
        case AnimChannel::Rotation:
            return "rotation";
        case AnimChannel::Scale:
            return "scale";
    }
    return "?";
}

Vec4 AnimationClip::sample(const Track& track, float time, std::uint32_t& cursor) {
    // A blend of unit quaternions is shorter than 1: halfway between rotations 90 degrees apart
    // its length is about 0.92, so rotations are scaled back. Positions and scales must keep their
    // length.
    Vec4 v = blend(track, time, cursor);
    return track.channel == AnimChannel::Rotation ? normalized4(v) : v;
}

ClipBuilder::ClipBuilder(std::string name) : name_(std::move(name)) {}

ClipBuilder& ClipBuilder::add(std::string path, AnimChannel channel, std::vector<Key3> keys,
                              Interpolation interpolation) {
    // Nothing is checked here; a second track for the same child and channel is stored too and
    // refused by build().
    tracks_.push_back({std::move(path), channel, interpolation, std::move(keys)});
    return *this;
}

ClipBuilder& ClipBuilder::position(std::string path, std::vector<Key3> keys,
                                   Interpolation interpolation) {
    return add(std::move(path), AnimChannel::Position, std::move(keys), interpolation);
}
ClipBuilder& ClipBuilder::rotation(std::string path, std::vector<Key3> keys,
                                   Interpolation interpolation) {
    return add(std::move(path), AnimChannel::Rotation, std::move(keys), interpolation);
}
ClipBuilder& ClipBuilder::scale(std::string path, std::vector<Key3> keys,
                                Interpolation interpolation) {
    return add(std::move(path), AnimChannel::Scale, std::move(keys), interpolation);
}
ClipBuilder& ClipBuilder::event(float time, std::string functionName, std::string parameter) {
    events_.push_back({time, std::move(functionName), std::move(parameter)});
    return *this;
}
ClipBuilder& ClipBuilder::length(float seconds) {
    // A later call replaces the earlier one, and build() lets later keys or events outgrow this
    // value.
    minLength_ = seconds;
    return *this;
}

AnimClipPtr ClipBuilder::build(std::string* error) const {
    // Shared with refuse() by reference, so it has to be filled before each call. snprintf cuts a
    // longer reason, such as one with a long path, to 255 characters.
    char why[256] = {};
    auto refuse = [&]() -> AnimClipPtr {
        std::string message = "animation clip \"" + name_ + "\" refused: " + why;
        log::warning(message);
        if (error) *error = message;
        return nullptr;
    };
    auto badTime = [](float t) { return !std::isfinite(t) || t < 0; };

    if (badTime(minLength_)) {
        std::snprintf(why, sizeof why, "its length %g is not a finite time", minLength_);
        return refuse();
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->name_ = name_;
    float length = minLength_;
    for (size_t k = 0; k < tracks_.size(); ++k) {
        const PendingTrack& p = tracks_[k];
        const char* channel = channelName(p.channel);
        // Checked before anything else in the track, because times.back() further down needs at
        // least one key.
        if (p.keys.empty()) {
            std::snprintf(why, sizeof why, "the %s track of \"%s\" has no keys", channel,
                          p.path.c_str());
            return refuse();
        }
        for (size_t j = 0; j < k; ++j)
            if (tracks_[j].path == p.path && tracks_[j].channel == p.channel) {
                std::snprintf(why, sizeof why, "\"%s\" has two %s tracks", p.path.c_str(), channel);
                return refuse();
            }
        AnimationClip::Track t;
        t.path = p.path;
        t.channel = p.channel;
        t.interpolation = p.interpolation;
        for (size_t i = 0; i < p.keys.size(); ++i) {
            const Key3& key = p.keys[i];
            if (badTime(key.time) || !isFinite(key.value)) {
                std::snprintf(why, sizeof why,
                              "key %zu of the %s track of \"%s\" is not finite or comes before 0 "
                              "(time %g, value %g %g %g)",
                              i, channel, p.path.c_str(), key.time, key.value.x, key.value.y,
                              key.value.z);
                return refuse();
            }
            // Equal times are refused as well: the spans are divided by below, and a span of 0
            // would give infinity.
            if (i > 0 && !(key.time > p.keys[i - 1].time)) {
                std::snprintf(why, sizeof why,
                              "the keys of the %s track of \"%s\" are not in increasing time "
                              "order (key %zu at %g)",
                              channel, p.path.c_str(), i, key.time);
                return refuse();
            }
            t.times.push_back(key.time);
            if (p.channel == AnimChannel::Rotation) {
                Quat q = Quat::euler(key.value).normalized();
                Vec4 v{q.x, q.y, q.z, q.w};
                // q and -q are the same rotation. Keys at 0 and 270 degrees about one axis have a
                // dot product of about -0.71, so the second is negated and the track turns 90
                // degrees back instead of 270 forward. The comparison uses the stored key, so a
                // flip carries on to the keys after it.
                if (!t.values.empty() && dot4(t.values.back(), v) < 0) v = mul(v, -1);
                t.values.push_back(v);
            } else {
                t.values.push_back({key.value.x, key.value.y, key.value.z, 0});
            }
        }
        length = std::max(length, t.times.back());
        // n keys give n - 1 spans; a single key gives none, and blend() returns before reading
        // one.
        for (size_t i = 0; i + 1 < t.times.size(); ++i)
            t.inverseSpans.push_back(1.0f / (t.times[i + 1] - t.times[i]));
        // Has to follow the sign flips above, or a tangent would be taken across a jump from q to
        // -q.
        if (t.interpolation == Interpolation::Smooth) addSmoothTangents(t);
        clip->tracks_.push_back(std::move(t));
    }
    for (const AnimationEvent& e : events_) {
        if (badTime(e.time)) {
            std::snprintf(why, sizeof why, "the event \"%s\" has no finite time at or after 0 (%g)",
                          e.functionName.c_str(), e.time);
            return refuse();
        }
        if (e.functionName.empty()) {
            std::snprintf(why, sizeof why, "the event at %g names no handler", e.time);
            return refuse();
        }
        // An event after the last key lengthens the clip: keys up to 0.3 and an event at 0.5 give
        // 0.5.
        length = std::max(length, e.time);
    }
    // Tracks of the same child side by side, so a player writes each child once a frame.
    std::stable_sort(clip->tracks_.begin(), clip->tracks_.end(),
                     [&](const AnimationClip::Track& a, const AnimationClip::Track& b) {
                         // Looks in the builder's list, whose order stays put while the clip's
                         // tracks are being moved. Tracks added as Arm, Hand, Arm rank 0, 1, 0 and
                         // end up Arm, Arm, Hand, the two Arm tracks keeping their order.
                         auto firstUse = [&](const std::string& path) {
                             for (size_t i = 0; i < tracks_.size(); ++i)
                                 if (tracks_[i].path == path) return i;
                             return tracks_.size();
                         };
                         return firstUse(a.path) < firstUse(b.path);
                     });
    // Compares only neighbours, so it relies on the sort above. Arm, Arm, Hand gives the groups
    // {0, 2} and {2, 1}.
    for (std::uint32_t i = 0; i < clip->tracks_.size(); ++i) {
        if (i == 0 || clip->tracks_[i].path != clip->tracks_[i - 1].path)
            clip->groups_.push_back({i, 0});
        ++clip->groups_.back().count;
    }
    clip->length_ = length;
    clip->events_ = events_;
    std::stable_sort(
        clip->events_.begin(), clip->events_.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

}  // namespace eng
