#pragma once
// Internal to the physics world: turns Bullet's contact manifolds into enter / stay /
// exit events by comparing the touching pairs of this step with those of the previous
// one, and delivers them to every component of both objects.
//
// Pairs are keyed by the two colliders' creation ids (lower first), so events go out in
// a fixed order whatever order Bullet keeps its manifolds in. Callbacks may disable,
// destroy or create colliders. A collider taken out of the world sends the exits of the
// pairs it had announced: at once, or, when that happens inside a callback, right after
// the event being delivered has reached both objects (an exit never overtakes its
// enter). Later events of a pair that is gone are dropped.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/physics/collision.hpp"

class btDispatcher;

namespace eng {

class Collider;

namespace detail {

class ContactTracker {
public:
    ContactTracker();

    // Reads this step's manifolds. A solid pair touches while its closest points are
    // nearer than contactOffset or the solver pushed on it in this step, a trigger pair
    // while they overlap; a pair that touched in the previous step is allowed
    // contactOffset more before it counts as apart, so a resting contact does not
    // flicker.
    void scan(btDispatcher& dispatcher, float contactOffset);
    // Delivers the events found by the last scan.
    void dispatch();
    // The collider has left the world: exits for its announced pairs.
    void colliderRemoved(Collider& c);

private:
    struct Pair {
        std::uint64_t key = 0;
        Ref<Collider> first, second;  // first has the lower id
        bool trigger = false;
        bool announced = false;  // its enter went out
        float separation = 0;
        int count = 0;
        std::array<ContactPoint, Collision::kMaxContacts> points{};  // normals toward first
        Vec3 relativeVelocity;                                       // first minus second
        Vec3 impulseOnFirst;
    };
    struct ManifoldRef {
        std::uint64_t key;
        int index;  // in the dispatcher: keeps the sort deterministic
        bool flip;  // Bullet's body 0 is our second
        bool trigger;
    };
    enum class EventType : std::uint8_t { Enter, Stay, Exit };
    struct Event {
        EventType type;
        bool trigger;
        std::uint64_t key;
    };

    Pair* findCurrent(std::uint64_t key, bool trigger);
    const Pair* findPrevious(std::uint64_t key, bool trigger) const;
    void deliver(EventType type, const Pair& pair);
    void flushExits();

    std::vector<ManifoldRef> manifolds_;
    std::vector<Pair> current_;
    std::vector<Pair> previous_;
    std::vector<Event> events_;
    std::vector<Pair> pendingExits_;
    bool delivering_ = false;
};

}  // namespace detail
}  // namespace eng
