#pragma once
// The animation player: a component that plays clips (animation_clip.hpp) on the children
// of its object, one clip at a time, in game time.
//
//   auto& anim = rig.addComponent<eng::Animation>();
//   anim.addClip(aimClip);                 // known by the clip's name
//   anim.addClip(fireClip);
//   anim.play("aim");                      // stops whatever plays, starts "aim" from 0
//   anim.playQueued("fire");               // starts when "aim" has ended
//   anim.state("fire")->setSpeed(1.5f);    // per-clip speed
//
// Rules:
// - Every Update the playing clip advances by deltaTime x its speed: time scale 0 or
//   speed 0 holds it where it is (it still counts as playing). Speeds must be finite and
//   not negative; others are refused with a warning.
// - A clip plays once. On reaching its end it holds its last pose and stops; the next
//   queued clip then starts with the time left over from that frame, so a chain of clips
//   keeps its timing whatever the frame rate.
// - playQueued starts the clip at once when nothing is playing; play clears the queue.
// - An event fires once per play of its clip, in the frame whose advance reaches its time
//   (an event at 0 in the clip's first frame, one at the end in its last). Several events
//   in one frame fire in time order. Before each event the rig is posed at the event's time,
//   so a handler reads the positions of that moment. The event sends its handler name as a
//   message to the player's object (Component::OnMessage on each of its components).
// - A handler may call play, playQueued or stop; a play or stop from inside one ends the
//   frame's advance of the old clip there.
// - A clip or handler name that is not known gets one warning naming it (per player) and
//   is otherwise ignored; so does a track whose child is missing. Play goes on.
// - Tracks find their child objects by path when first played and again after any change
//   to the hierarchy; steady play allocates nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/core/component.hpp"

namespace eng {

class Transform;

// One clip as this player has it: its speed and where it stands.
class AnimationState {
public:
    const std::string& name() const { return clip_->name(); }
    const AnimationClip& clip() const { return *clip_; }
    float length() const { return clip_->length(); }
    float time() const { return time_; }  // seconds into the clip
    bool playing() const { return playing_; }
    float speed() const { return speed_; }
    // Refused with a warning (the speed stays) when negative, NaN or infinite.
    void setSpeed(float speed);

private:
    friend class Animation;
    AnimClipPtr clip_;
    float speed_ = 1;
    float time_ = 0;
    bool playing_ = false;
    std::uint32_t nextEvent_ = 0;
    std::vector<Transform*> targets_;     // per group; null when the child is missing
    std::vector<std::uint32_t> cursors_;  // per track
    std::uint64_t boundHierarchy_ = 0;    // Transform::hierarchyVersion() at binding
};

class Animation : public Component {
public:
    // Adds a clip under its own name, replacing a clip of that name (which stops if it
    // was playing). A null clip is ignored.
    void addClip(AnimClipPtr clip);
    int clipCount() const { return static_cast<int>(states_.size()); }
    AnimationState& stateAt(int i) { return *states_[static_cast<size_t>(i)]; }
    // The clip's state, or none (no warning) when the player has no clip of that name.
    AnimationState* state(std::string_view name);

    // False (and one warning naming it) for a name the player does not know.
    bool play(std::string_view name);
    bool playQueued(std::string_view name);
    void stop();
    bool isPlaying() const { return current_ >= 0; }
    bool isPlaying(std::string_view name) const;
    // Clips waiting to play, in order.
    int queuedCount() const { return static_cast<int>(queue_.size()); }

    // Advances by `dt` seconds of game time (what Update does with deltaTime).
    void advance(float dt);

    void Update() override;

private:
    int indexOf(std::string_view name) const;
    int lookUp(std::string_view name);  // indexOf, warning once for an unknown name
    void start(int index);
    void bind(AnimationState& s);
    void pose(AnimationState& s, float time);
    void fire(const AnimationEvent& e);
    void warnOnce(std::string_view what, std::string_view name);

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<int> queue_;
    int current_ = -1;
    std::uint64_t generation_ = 0;  // rises on play and stop
    std::vector<std::string> warned_;
};

}  // namespace eng
