#pragma once
// Runs the routines of one engine: resumes each whose wait is over, once per frame, in
// the order they were started. Allocation-free in steady state (a routine's frame is
// allocated when the routine is created, not when it waits).
#include <cstdint>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/routine/routine.hpp"

namespace eng {

class Component;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine and runs it at once up to its first wait. `owner` may be null for
    // routines that belong to the engine itself.
    RoutineHandle start(Routine routine, const Component* owner);
    // Stopping a routine that is running right now (it stopped its own owner) lets it go
    // on to its next wait and ends it there.
    void stop(RoutineHandle handle);
    void stopAllOwnedBy(const Component* owner);
    void stopAll();

    // Step 4 of the frame.
    void resumeReady();

    bool isRunning(RoutineHandle handle) const;
    int countOwnedBy(const Component* owner) const;
    int count() const;

    const Time& time() const { return time_; }

private:
    struct Entry {
        Routine::Handle handle;
        const Component* owner;
        std::uint64_t id;
        bool running;    // inside handle.resume() right now
        bool cancelled;  // stopped; destroy when it next suspends
    };
    bool ready(const Routine::promise_type& p) const;
    void resumeAt(size_t index);
    void compact();

    const Time& time_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    int resumeDepth_ = 0;
    bool needsCompact_ = false;
};

}  // namespace eng
