/*
 * Batches posted tasks under a mutex and runs them after releasing it, so a running task may
 * itself call post() without deadlocking.
 */
#include "engine/core/main_thread_queue.hpp"

#include <exception>

#include "engine/core/log.hpp"

namespace eng {

void MainThreadQueue::post(Task task) {
    if (!task) return;
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(task));
}

size_t MainThreadQueue::drain() {
    if (draining_) return 0;
    {
        std::lock_guard lock(mutex_);
        if (incoming_.empty()) return 0;
        // running_ is empty here, so the swap leaves incoming_ empty and moves no task.
        running_.swap(incoming_);
    }
    draining_ = true;
    size_t ran = 0;
    for (Task& task : running_) {
        try {
            task();
        } catch (const std::exception& e) {
            log::errorf("a task posted to the main loop threw: %s", e.what());
        } catch (...) {
            log::error("a task posted to the main loop threw");
        }
        ++ran;
    }
    // clear() keeps the capacity, which the next swap hands back to post().
    running_.clear();
    // Reset only after clear(), so a drain() called from a task's destructor also returns 0.
    draining_ = false;
    return ran;
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return incoming_.size();
}

}  // namespace eng
