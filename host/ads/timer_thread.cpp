/*
 * Runs scheduled tasks on a worker thread, earliest due first, from a heap guarded by mutex_.
 * schedule() pushes a task and wakes the worker; run() pops what is due and runs it with the mutex
 * released. advance() moves the clock on and sleeps on idle_ until the worker has caught up.
 */
#include "host/ads/timer_thread.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <pthread.h>

#include "engine/core/log.hpp"

namespace host::ads {

TimerThread::TimerThread(ClockMode mode) : mode_(mode), start_(std::chrono::steady_clock::now()) {
    heap_.reserve(64);
    // Held until threadId_ is set: run() takes this mutex first, so no task can run while
    // onThread() would still compare against an empty id.
    std::unique_lock lock(mutex_);
    thread_ = std::thread([this] { run(); });
    threadId_ = thread_.get_id();
}

TimerThread::~TimerThread() {
    stop();
}

void TimerThread::stop() {
    std::vector<Timer> dropped;
    {
        std::lock_guard lock(mutex_);
        if (stop_ && !thread_.joinable()) return;
        stop_ = true;
        dropped.swap(heap_);
    }
    wake_.notify_all();
    idle_.notify_all();
    if (thread_.joinable()) {
        if (onThread()) {
            eng::log::error("ads: the network's thread cannot stop itself");
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    // `dropped` goes here, outside the lock: tasks may own ad objects.
}

double TimerThread::nowLocked() const {
    if (mode_ == ClockMode::Manual) return offset_;
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    return elapsed.count() + offset_;
}

double TimerThread::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

void TimerThread::schedule(double delaySeconds, Task task) {
    if (!task) return;
    if (!(delaySeconds > 0)) delaySeconds = 0;  // also NaN
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        // A task due at 2 that schedules another with delay 0.5 gets 2.5, even if advance() has
        // already moved the clock to 10.
        double base = onThread() && busy_ ? runningDue_ : nowLocked();
        heap_.push_back({base + delaySeconds, nextSeq_++, std::move(task)});
        std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
    // The new task may be due before the one the worker is sleeping towards, so it must work out
    // its wait again.
    wake_.notify_one();
}

// busy_ counts because the running task has already left the heap and may still schedule more. A
// stopped thread counts as idle, or advance() would wait forever.
bool TimerThread::idleBy(double target) const {
    return stop_ || (!busy_ && (heap_.empty() || heap_.front().due > target));
}

void TimerThread::advance(double seconds) {
    if (onThread()) {
        eng::log::error("ads: advance() called on the network's own thread; ignored");
        return;
    }
    std::unique_lock lock(mutex_);
    if (seconds > 0 && std::isfinite(seconds)) offset_ += seconds;
    // Fixed once, so on a real clock tasks that fall due during the wait do not prolong it.
    const double target = nowLocked();
    // The common case of a game-clock network: nothing falls due this frame, so the thread
    // is not woken at all.
    if (idleBy(target)) return;
    wake_.notify_one();
    idle_.wait(lock, [&] { return idleBy(target); });
}

void TimerThread::run() {
    pthread_setname_np(pthread_self(), "hr-ads");
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!heap_.empty() && heap_.front().due <= nowLocked()) {
            std::pop_heap(heap_.begin(), heap_.end(), Later{});
            Timer timer = std::move(heap_.back());
            heap_.pop_back();
            // Set before unlocking, so advance() cannot take the emptied heap for idle. The task
            // runs unlocked because it may call schedule() or now(), which lock the same mutex.
            busy_ = true;
            runningDue_ = timer.due;
            lock.unlock();
            try {
                timer.task();
            } catch (const std::exception& e) {
                eng::log::errorf("ads: an event handler threw on the network's thread: %s",
                                 e.what());
            } catch (...) {
                eng::log::error("ads: an event handler threw on the network's thread");
            }
            timer.task = nullptr;  // what it owns goes before the lock is taken again
            lock.lock();
            busy_ = false;
            continue;
        }
        idle_.notify_all();
        if (heap_.empty() || mode_ == ClockMode::Manual) {
            wake_.wait(lock);
        } else {
            // Takes the offset back out: due 10 with offset 4 means 6 seconds after start_.
            auto wait = std::chrono::duration<double>(heap_.front().due - offset_);
            wake_.wait_until(
                lock,
                start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait));
        }
    }
    idle_.notify_all();
}

}  // namespace host::ads
