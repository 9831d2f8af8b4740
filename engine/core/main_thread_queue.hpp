#pragma once
// Hands work from other threads (the ad network's, the host input reader's) to the main
// loop. post() may be called from any thread; drain() runs, on the calling thread, every
// task posted before it began, in arrival order. The engine owns one
// (Engine::mainThreadQueue()) and drains it once per frame, so a posted task runs on the
// main loop between two frames' worth of component callbacks, never concurrently with them.
//
//   // on the network's thread
//   queue.post([reward] { grantReward(reward); });
//   // on the main loop, once per frame
//   queue.drain();
//
// drain() allocates nothing: the pending list and the running list swap places and keep
// their capacity, so in steady state only post() (the task itself) may allocate.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Any thread. An empty task is ignored.
    void post(Task task);

    // Runs the tasks posted so far, oldest first, and returns how many ran. A task posted
    // while draining (by a task, or by another thread meanwhile) waits for the next drain,
    // so a task that posts itself again cannot starve the frame. A task that throws is
    // logged and the rest still run. A drain() called from inside a task returns 0.
    size_t drain();

    // Tasks waiting for the next drain (any thread; a snapshot).
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> incoming_;  // guarded by mutex_
    std::vector<Task> running_;   // touched only by the draining thread
    bool draining_ = false;       // ditto
};

}  // namespace eng
