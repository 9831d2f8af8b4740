#pragma once
// A thread of its own that runs tasks at given times: the sandbox ad network's worker.
//
// Its clock is either real (steady time since the thread started) or manual: a manual
// clock stands still until advance() moves it, so tests drive minutes of ad time without
// sleeping. advance() works with both: it moves the clock on, lets the thread run every
// task due by then, in due order, and returns once it has.
//
// Tasks due at the same time run in the order they were scheduled. A task scheduled from
// a running task counts its delay from that task's due time, not from the clock, so a
// chain of delays adds up exactly (and within one advance() window runs to its end).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host::ads {

enum class ClockMode { Real, Manual };

class TimerThread {
public:
    using Task = std::function<void()>;

    explicit TimerThread(ClockMode mode);
    ~TimerThread();  // stop()
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    // Any thread. Runs `task` on the thread `delaySeconds` from now (negative or NaN: 0).
    // After stop() the task is dropped.
    void schedule(double delaySeconds, Task task);

    // Seconds on this thread's clock (any thread).
    double now() const;

    // Moves the clock on by `seconds` (0: just let everything already due run) and waits
    // until the thread is idle with nothing due. Called on the thread itself it would wait
    // for itself: refused with an error line.
    void advance(double seconds);

    // Drops pending tasks and joins the thread; idempotent. Not from the thread itself.
    void stop();

    bool onThread() const { return std::this_thread::get_id() == threadId_; }
    ClockMode mode() const { return mode_; }

private:
    struct Timer {
        double due;
        std::uint64_t seq;
        Task task;
    };
    struct Later {
        bool operator()(const Timer& a, const Timer& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };

    void run();
    double nowLocked() const;
    bool idleBy(double target) const;

    const ClockMode mode_;
    const std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // the thread waits here for work or time
    std::condition_variable idle_;  // advance() waits here for the thread
    std::vector<Timer> heap_;       // a min-heap by (due, seq)
    std::uint64_t nextSeq_ = 0;
    double offset_ = 0;      // seconds added by advance()
    double runningDue_ = 0;  // due time of the task being run
    bool busy_ = false;
    bool stop_ = false;
    std::thread::id threadId_;
    std::thread thread_;
};

}  // namespace host::ads
