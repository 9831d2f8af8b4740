/*
 * Plays keyframed clips on a tree of transforms, one at a time, with a queue behind the current
 * one. Each update moves the current state's time on, stops at every event on the way to pose the
 * rig and send the message, then poses it at the frame's end and hands unused time to the next
 * queued clip. States are addressed by index, in current_ and in the queue alike, so a state keeps
 * its slot once added. A generation number tells the advance loop that a message handler has
 * started or stopped a clip under it.
 */
#include "engine/anim/animation.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"

namespace eng {

namespace {
// Frame times are sums of float steps; an event or an end this close ahead counts as
// reached, so 30 frames of 1/60 s end a 0.5 s clip (the routines' waits do the same).
constexpr float kTimeTolerance = 1e-5f;
}  // namespace

void AnimationState::setSpeed(float speed) {
    // NaN needs the finite test, because it compares false with 0.
    if (!std::isfinite(speed) || speed < 0) {
        log::warningf("animation: speed %g refused for clip \"%s\" (it stays %g)", speed,
                      name().c_str(), speed_);
        return;
    }
    speed_ = speed;
}

void Animation::addClip(AnimClipPtr clip) {
    if (!clip) return;
    int existing = indexOf(clip->name());
    if (existing >= 0) {
        if (existing == current_) current_ = -1;
        std::erase(queue_, existing);
        // Only the clip is swapped: the state object stays, so its index, its speed and pointers
        // handed out by state() remain good.
        states_[static_cast<size_t>(existing)]->clip_ = std::move(clip);
        // Marks the state as unbound, since targets_ and cursors_ are still sized for the old
        // clip's groups and tracks.
        states_[static_cast<size_t>(existing)]->boundHierarchy_ = 0;
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->clip_ = std::move(clip);
    states_.push_back(std::move(s));
    // Room for every clip queued a few times over, so queueing never allocates in play.
    queue_.reserve(states_.size() * 4);
}

int Animation::indexOf(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i]->name() == name) return static_cast<int>(i);
    return -1;
}

int Animation::lookUp(std::string_view name) {
    int i = indexOf(name);
    if (i < 0) warnOnce("no clip", name);
    return i;
}

AnimationState* Animation::state(std::string_view name) {
    int i = indexOf(name);
    return i < 0 ? nullptr : states_[static_cast<size_t>(i)].get();
}

void Animation::warnOnce(std::string_view what, std::string_view name) {
    // The kind of warning is part of the key, so one name can be reported once as a missing clip
    // and once as a missing handler.
    std::string key = std::string(what) + ':' + std::string(name);
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    log::warningf("animation on \"%s\": %.*s \"%.*s\"", object().name().c_str(),
                  static_cast<int>(what.size()), what.data(), static_cast<int>(name.size()),
                  name.data());
}

bool Animation::isPlaying(std::string_view name) const {
    return current_ >= 0 && states_[static_cast<size_t>(current_)]->name() == name;
}

// Rewinds the state even if it is the one already playing, and makes its events due again. The
// queue is left alone, as both play and the end of a clip come through here.
void Animation::start(int index) {
    if (current_ >= 0) states_[static_cast<size_t>(current_)]->playing_ = false;
    AnimationState& s = *states_[static_cast<size_t>(index)];
    s.time_ = 0;
    s.nextEvent_ = 0;
    s.playing_ = true;
    current_ = index;
    ++generation_;
}

bool Animation::play(std::string_view name) {
    // Looked up before anything changes, so an unknown name leaves the current clip and the queue
    // as they were.
    int i = lookUp(name);
    if (i < 0) return false;
    queue_.clear();
    start(i);
    return true;
}

bool Animation::playQueued(std::string_view name) {
    int i = lookUp(name);
    if (i < 0) return false;
    if (current_ < 0)
        start(i);
    else
        queue_.push_back(i);
    return true;
}

void Animation::stop() {
    if (current_ >= 0) states_[static_cast<size_t>(current_)]->playing_ = false;
    current_ = -1;
    queue_.clear();
    ++generation_;
}

// Resolves one transform per group, using the path of the group's first track for all of them; an
// empty path means the player's own object. A missing child is stored as null, which pose skips.
void Animation::bind(AnimationState& s) {
    const auto& tracks = s.clip_->tracks();
    const auto& groups = s.clip_->groups();
    s.targets_.resize(groups.size());
    s.cursors_.assign(tracks.size(), 0);
    for (size_t g = 0; g < groups.size(); ++g) {
        const std::string& path = tracks[groups[g].first].path;
        Transform* t = path.empty() ? &transform() : transform().find(path);
        if (!t) warnOnce("no child for a track of clip \"" + s.name() + "\":", path);
        s.targets_[g] = t;
    }
    s.boundHierarchy_ = Transform::hierarchyVersion();
}

void Animation::pose(AnimationState& s, float time) {
    // The targets are raw pointers, so they must be found again after a hierarchy change before
    // any is used.
    if (s.boundHierarchy_ != Transform::hierarchyVersion()) bind(s);
    const AnimationClip::Track* tracks = s.clip_->tracks().data();
    const auto& groups = s.clip_->groups();
    std::uint32_t* cursors = s.cursors_.data();
    for (size_t g = 0; g < groups.size(); ++g) {
        Transform* t = s.targets_[g];
        if (!t) continue;
        const std::uint32_t first = groups[g].first, end = first + groups[g].count;
        if (end - first == 1 && tracks[first].channel == AnimChannel::Rotation) {
            // The common case of a bone that only turns.
            Vec4 v = AnimationClip::blend(tracks[first], time, cursors[first]);
            t->setLocalRotation(AnimationClip::asQuat(v));  // the setter normalises
            continue;
        }
        // Starting from the present values lets a channel without a track keep what it has.
        Vec3 position = t->localPosition(), scale = t->localScale();
        Quat rotation = t->localRotation();
        for (std::uint32_t k = first; k < end; ++k) {
            Vec4 v = AnimationClip::blend(tracks[k], time, cursors[k]);
            switch (tracks[k].channel) {
                case AnimChannel::Position:
                    position = AnimationClip::asVec3(v);
                    break;
                case AnimChannel::Rotation:
                    rotation = AnimationClip::asQuat(v);
                    break;
                case AnimChannel::Scale:
                    scale = AnimationClip::asVec3(v);
                    break;
            }
        }
        t->setLocal(position, rotation, scale);
    }
}

void Animation::fire(const AnimationEvent& e) {
    if (!object().sendMessage(e.functionName, e.parameter))
        warnOnce("no handler for", e.functionName);
}

void Animation::Update() {
    advance(engine().time().deltaTime());
}

void Animation::advance(float dt) {
    // Written as a negation so that NaN is turned away along with negative steps.
    if (!(dt >= 0) || !std::isfinite(dt)) return;
    // Each pass plays one clip; a clip that ends hands what is left of `dt` to the next
    // queued one. Bounded by the queue as it stands, so handlers that keep queueing
    // zero-length clips cannot hold the frame.
    int passes = static_cast<int>(queue_.size()) + 1;
    while (current_ >= 0 && passes-- > 0) {
        AnimationState& s = *states_[static_cast<size_t>(current_)];
        const AnimationClip& clip = *s.clip_;
        const float length = clip.length();
        const float from = s.time_;
        const float step = dt * s.speed_;
        float to = from + step;
        const bool ends = to >= length - kTimeTolerance;
        if (ends) to = length;

        const auto& events = clip.events();
        const std::uint64_t generation = generation_;
        // The tolerance can fire an event slightly early; nextEvent_ has then moved past it, so
        // the next frame does not repeat it.
        while (s.nextEvent_ < events.size() && events[s.nextEvent_].time <= to + kTimeTolerance) {
            // The index moves on before the handler runs: if the handler restarts this clip, the
            // reset to 0 made by start must not be overwritten.
            const AnimationEvent& e = events[s.nextEvent_++];
            // An event may lie past the end by up to the tolerance, so its time is capped at the
            // length.
            s.time_ = std::min(e.time, length);
            pose(s, s.time_);
            fire(e);
            if (generation_ != generation) return;  // the handler played or stopped a clip
        }
        s.time_ = to;
        pose(s, to);
        if (!ends) return;

        // Seconds of this frame not used by the clip that just ended.
        const float left = s.speed_ > 0 ? std::max(0.0f, dt - (length - from) / s.speed_) : 0;
        s.playing_ = false;
        current_ = -1;
        if (queue_.empty()) return;
        int next = queue_.front();
        // Erasing keeps the vector's capacity, so the room reserved in addClip is not lost.
        queue_.erase(queue_.begin());
        start(next);
        // For a 0.5 s clip at speed 2, standing at 0.48 with dt 0.016, the end takes 0.02 / 2 =
        // 0.01 s, and the next clip gets 0.006 s in the following pass.
        dt = left;
    }
}

}  // namespace eng
