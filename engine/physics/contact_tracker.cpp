/*
 * Collects Bullet's manifolds into one record per touching collider pair, compares two sorted
 * lists of such records and calls the components' contact callbacks. scan() fills manifolds_,
 * rebuilds current_ after moving its old content to previous_, and merges both lists into events_.
 * dispatch() then walks events_, looking each pair up again by key, because a callback may have
 * removed it since. colliderRemoved() edits current_ and queues exits in pendingExits_, which
 * flushExits() empties. Both lists must stay sorted by key, since the lookups and the merge depend
 * on it, and dispatch() must follow the scan whose events it delivers.
 */
#include "engine/physics/contact_tracker.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/object.hpp"
#include "engine/physics/detail/bullet_filters.hpp"

namespace eng::detail {
namespace {

// The lower id fills the high half, so keys sort by lower id, then by higher: ids 3 and 7 give
// 0x0000000300000007. Callers must pass the ids in order, or one pair would get two keys.
std::uint64_t pairKey(std::uint32_t lo, std::uint32_t hi) {
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

// A collider that shapes no body counts as standing still, even if its transform is being moved.
Vec3 stepVelocityOf(const Collider& c) {
    const Rigidbody* b = Access::binding(c).body;
    return b ? Access::binding(*b).stepVelocity : Vec3{};
}

void markInContact(const Collider& c) {
    if (Rigidbody* b = Access::binding(c).body) Access::binding(*b).inContact = true;
}

// Binary search, so v must be sorted by key. The result points into the vector and goes stale once
// that vector changes; for a const vector it is a pointer to const.
template <class V>
auto findByKey(V& v, std::uint64_t key) -> decltype(v.data()) {
    auto it = std::lower_bound(v.begin(), v.end(), key,
                               [](const auto& p, std::uint64_t k) { return p.key < k; });
    return it != v.end() && it->key == key ? &*it : nullptr;
}

}  // namespace

ContactTracker::ContactTracker() {
    manifolds_.reserve(128);
    current_.reserve(64);
    previous_.reserve(64);
    events_.reserve(64);
    pendingExits_.reserve(16);
}

// The kind must match as well as the key: after a trigger switch the same key stands for a
// different contact, which must not answer for the old one.
ContactTracker::Pair* ContactTracker::findCurrent(std::uint64_t key, bool trigger) {
    Pair* p = findByKey(current_, key);
    return p && p->trigger == trigger ? p : nullptr;
}

const ContactTracker::Pair* ContactTracker::findPrevious(std::uint64_t key, bool trigger) const {
    const Pair* p = findByKey(previous_, key);
    return p && p->trigger == trigger ? p : nullptr;
}

void ContactTracker::scan(btDispatcher& dispatcher, float contactOffset) {
    manifolds_.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // A manifold can outlive its points; without any it says nothing about touching.
        if (m->getNumContacts() == 0) continue;
        const Collider* a = colliderOf(m->getBody0());
        const Collider* b = colliderOf(m->getBody1());
        if (!a || !b) continue;
        PairKind kind = classify(*a, *b);
        if (kind == PairKind::None) continue;
        // Marked for any solid pair with points, before the distance test below, so a body can be
        // in contact here without the pair yielding an event.
        if (kind == PairKind::Solid) {
            markInContact(*a);
            markInContact(*b);
        }
        bool flip = a->id() > b->id();
        std::uint64_t key = flip ? pairKey(b->id(), a->id()) : pairKey(a->id(), b->id());
        manifolds_.push_back({key, i, flip, kind == PairKind::Trigger});
    }
    // Brings all manifolds of a pair together, which the grouping loop below needs. The index
    // breaks ties because std::sort may reorder equal keys.
    std::sort(manifolds_.begin(), manifolds_.end(), [](const ManifoldRef& x, const ManifoldRef& y) {
        return x.key != y.key ? x.key < y.key : x.index < y.index;
    });

    // The old current_ already lacks the pairs colliderRemoved() took out, so their exit is not
    // sent a second time. Swapping also keeps both buffers' storage.
    std::swap(previous_, current_);
    current_.clear();
    // No increment here: the inner loop moves i past every manifold of the pair.
    for (size_t i = 0; i < manifolds_.size();) {
        const ManifoldRef& head = manifolds_[i];
        const btPersistentManifold* m0 = dispatcher.getManifoldByIndexInternal(head.index);
        Collider* first = colliderOf(head.flip ? m0->getBody1() : m0->getBody0());
        Collider* second = colliderOf(head.flip ? m0->getBody0() : m0->getBody1());
        Pair p;
        p.key = head.key;
        p.first = first;
        p.second = second;
        p.trigger = head.trigger;
        p.separation = std::numeric_limits<float>::max();
        p.relativeVelocity = stepVelocityOf(*first) - stepVelocityOf(*second);
        bool pushed = false;
        // Every manifold of the pair (a ring's capsules each have one, fast bodies get a
        // predictive one as well).
        for (; i < manifolds_.size() && manifolds_[i].key == head.key; ++i) {
            const btPersistentManifold* m =
                dispatcher.getManifoldByIndexInternal(manifolds_[i].index);
            const float sign = manifolds_[i].flip ? -1.0f : 1.0f;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                float d = pt.getDistance();
                Vec3 normal = fromBt(pt.m_normalWorldOnB) * sign;  // Bullet's points toward body 0
                // Impulse and separation take in every point, while the points kept stop at
                // kMaxContacts: two manifolds of three points each add six impulses but store four
                // points.
                p.impulseOnFirst += normal * pt.getAppliedImpulse();
                pushed |= pt.getAppliedImpulse() > 0;
                p.separation = std::min(p.separation, d);
                if (p.count < Collision::kMaxContacts) {
                    ContactPoint& cp = p.points[static_cast<size_t>(p.count++)];
                    btVector3 onB = pt.getPositionWorldOnB();
                    // A predictive (swept) contact has no point on body 0 (its local
                    // point is zero) and puts B's point at body 0's centre at impact;
                    // the surface is one swept radius further along the normal.
                    if (pt.m_localPointA.isZero())
                        onB -= pt.m_normalWorldOnB * m->getBody0()->getCcdSweptSphereRadius();
                    // The point lies on the surface of Bullet's body 1, whichever collider is
                    // first; flip changes just the normal.
                    cp.point = fromBt(onB);
                    cp.normal = normal;
                    cp.separation = d;
                }
            }
        }
        const Pair* before = findPrevious(p.key, p.trigger);
        // With a contactOffset of 0.02, a new solid pair must be nearer than 0.02 and a continuing
        // one nearer than 0.04; for triggers the limits are 0 and 0.02. A pair that changed kind
        // finds no predecessor and counts as new.
        float limit = p.trigger ? 0.0f : contactOffset;
        if (before) limit += contactOffset;
        // A solid pair the solver pushed apart has met, even if it never came within
        // contactOffset: a fast ball bounces off a predictive contact a little early.
        if (p.separation < limit || (!p.trigger && pushed)) {
            p.announced = before && before->announced;
            // Groups arrive in key order, so appending keeps current_ sorted.
            current_.push_back(p);
        }
    }

    // Merge the two sorted lists into this step's events.
    events_.clear();
    // Keys {1, 2} before and {2, 3} now give Exit 1, Stay 2, Enter 3.
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        if (j == current_.size() || (i < previous_.size() && previous_[i].key < current_[j].key)) {
            events_.push_back({EventType::Exit, previous_[i].trigger, previous_[i].key});
            ++i;
        } else if (i == previous_.size() || current_[j].key < previous_[i].key) {
            events_.push_back({EventType::Enter, current_[j].trigger, current_[j].key});
            ++j;
        } else {
            if (previous_[i].trigger != current_[j].trigger) {
                // The pair changed kind (a trigger switch): it leaves as one, enters as the other.
                events_.push_back({EventType::Exit, previous_[i].trigger, previous_[i].key});
                events_.push_back({EventType::Enter, current_[j].trigger, current_[j].key});
            } else {
                events_.push_back({EventType::Stay, current_[j].trigger, current_[j].key});
            }
            ++i;
            ++j;
        }
    }
}

void ContactTracker::dispatch() {
    delivering_ = true;
    for (size_t e = 0; e < events_.size(); ++e) {
        const Event ev = events_[e];
        if (ev.type == EventType::Exit) {
            // Read from previous_, which colliderRemoved() leaves alone, so this exit still goes
            // out if a callback has just removed one of the colliders.
            const Pair* p = findPrevious(ev.key, ev.trigger);
            // An exit only follows an enter that went out.
            if (p && p->announced) {
                Pair copy = *p;
                // The points are dropped, but velocity and impulse remain those of the last step
                // in which the pair touched.
                copy.count = 0;
                deliver(EventType::Exit, copy);
            }
        } else if (Pair* p = findCurrent(ev.key, ev.trigger)) {  // else a callback took it out
            // Set before delivery: if the enter callback itself removes a collider,
            // colliderRemoved() must already see the pair as announced to queue its exit.
            if (ev.type == EventType::Enter) p->announced = true;
            Pair copy = *p;  // callbacks may reshuffle current_
            deliver(ev.type, copy);
        }
        flushExits();
    }
    delivering_ = false;
}

void ContactTracker::colliderRemoved(Collider& c) {
    auto involved = [&](const Pair& p) { return p.first.get() == &c || p.second.get() == &c; };
    // Pairs whose enter has not gone out yet vanish without an exit.
    for (const Pair& p : current_)
        if (involved(p) && p.announced) {
            pendingExits_.push_back(p);
            pendingExits_.back().count = 0;
        }
    // Keeps the remaining pairs in order, so lookups during a running dispatch still work.
    std::erase_if(current_, involved);
    if (!delivering_) {
        // Raised so that a removal made by one of these exit callbacks just queues its exits for
        // the loop already running, instead of starting a nested flush.
        delivering_ = true;
        flushExits();
        delivering_ = false;
    }
}

void ContactTracker::flushExits() {
    // Exits may take more colliders out, which queue more exits: run to the end.
    for (size_t k = 0; k < pendingExits_.size(); ++k) {
        // A copy, because a callback may append to pendingExits_ and move its storage.
        Pair p = pendingExits_[k];
        deliver(EventType::Exit, p);
    }
    pendingExits_.clear();
}

void ContactTracker::deliver(EventType type, const Pair& pair) {
    // Resolved once: whatever a callback does, destruction waits for the end of the
    // frame, so both colliders outlive this delivery.
    Collider* const first = pair.first.get();
    Collider* const second = pair.second.get();
    // If either collider no longer exists, neither side is told.
    if (!first || !second) return;
    std::uint8_t unwanted = 0;
    switch (type) {
        case EventType::Enter:
            unwanted = pair.trigger ? Component::kNoTriggerEnter : Component::kNoCollisionEnter;
            break;
        case EventType::Stay:
            unwanted = pair.trigger ? Component::kNoTriggerStay : Component::kNoCollisionStay;
            break;
        case EventType::Exit:
            unwanted = pair.trigger ? Component::kNoTriggerExit : Component::kNoCollisionExit;
            break;
    }
    // The pair is stored as first sees it, so the second side gets vectors negated: an impulse of
    // (0, 5, 0) on first reaches second as (0, -5, 0).
    for (int side = 0; side < 2; ++side) {
        Collider* self = side == 0 ? first : second;
        Collider* other = side == 0 ? second : first;
        const float sign = side == 0 ? 1.0f : -1.0f;
        // Filled for the first component of this side that takes the call.
        Collision col;
        // Trigger callbacks receive just the other collider, so for them the Collision counts as
        // filled and is never built.
        bool filled = pair.trigger;
        auto fill = [&] {
            filled = true;
            col.collider = other;
            col.object = &other->object();
            col.rigidbody = other->attachedRigidbody();
            col.relativeVelocity = pair.relativeVelocity * sign;
            col.impulse = pair.impulseOnFirst * sign;
            col.contactCount = pair.count;
            for (int k = 0; k < pair.count; ++k) {
                ContactPoint cp = pair.points[static_cast<size_t>(k)];
                cp.normal = cp.normal * sign;
                col.contacts[static_cast<size_t>(k)] = cp;
            }
        };
        Object& target = self->object();
        // By index, re-reading the size: a callback may add components.
        for (size_t i = 0; i < target.components().size(); ++i) {
            Component* comp = target.components()[i].get();
            if (comp->unwantedContacts() & unwanted) continue;  // keeps the empty default
            if (!filled) fill();
            if (pair.trigger) {
                switch (type) {
                    case EventType::Enter:
                        comp->OnTriggerEnter(*other);
                        break;
                    case EventType::Stay:
                        comp->OnTriggerStay(*other);
                        break;
                    case EventType::Exit:
                        comp->OnTriggerExit(*other);
                        break;
                }
            } else {
                switch (type) {
                    case EventType::Enter:
                        comp->OnCollisionEnter(col);
                        break;
                    case EventType::Stay:
                        comp->OnCollisionStay(col);
                        break;
                    case EventType::Exit:
                        comp->OnCollisionExit(col);
                        break;
                }
            }
        }
    }
}

}  // namespace eng::detail
