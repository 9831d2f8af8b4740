#pragma once
// Resumable routines: C++20 coroutines that a component starts and owns.
//
//   eng::Routine Blink(Light& light) {
//       for (;;) {
//           light.on = !light.on;
//           co_await eng::WaitSeconds(0.5f);   // game time: slows and stops with the time scale
//       }
//   }
//   StartRoutine(Blink(light));
//
// Waits: WaitSeconds (game seconds, taken when the wait begins), WaitRealSeconds
// (unscaled), NextFrame, WaitUntil(predicate) and `co_await handle` for another routine.
// No wait ends in the frame in which it began: WaitSeconds(0) ends on the next frame.
// Routines are resumed once per frame, after Update, in the order they were started.
//
// g++ 12 pitfalls (see the project notes): never co_await inside a braced init-list or a
// ?: expression, and keep awaiters non-aggregates (every awaiter here has a constructor).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

class RoutineScheduler;

enum class WaitKind : std::uint8_t { None, NextFrame, GameSeconds, RealSeconds, Until, Routine };

// Identifies a started routine; empty when starting was refused.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
    // `co_await handle` waits until that routine has finished or was stopped.
    class Awaiter;
    Awaiter operator co_await() const;
};

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        WaitKind wait = WaitKind::None;
        double until = 0;              // GameSeconds / RealSeconds: the time it ends
        std::uint64_t startFrame = 0;  // frame in which the wait began
        std::uint64_t awaited = 0;     // Routine: the id waited for
        std::function<bool()> predicate;
        bool finished = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Shared suspend logic of the waits; defined in routine_scheduler.cpp.
namespace routine_detail {
void beginWait(Routine::Handle h, WaitKind kind, double seconds);
void beginWaitUntil(Routine::Handle h, std::function<bool()> predicate);
void beginWaitRoutine(Routine::Handle h, std::uint64_t id);
}  // namespace routine_detail

// Waits `seconds` of game time, measured from the frame in which the wait begins.
class WaitSeconds {
public:
    explicit WaitSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        routine_detail::beginWait(h, WaitKind::GameSeconds, seconds_);
    }
    void await_resume() const noexcept {}

private:
    float seconds_;
};

// Waits `seconds` of real (unscaled) time; runs on at time scale 0.
class WaitRealSeconds {
public:
    explicit WaitRealSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        routine_detail::beginWait(h, WaitKind::RealSeconds, seconds_);
    }
    void await_resume() const noexcept {}

private:
    float seconds_;
};

class NextFrame {
public:
    NextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        routine_detail::beginWait(h, WaitKind::NextFrame, 0);
    }
    void await_resume() const noexcept {}
};

// Checked once per frame, from the frame after the wait began.
class WaitUntil {
public:
    explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        routine_detail::beginWaitUntil(h, std::move(predicate_));
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()> predicate_;
};

class RoutineHandle::Awaiter {
public:
    explicit Awaiter(std::uint64_t id) : id_(id) {}
    bool await_ready() const noexcept { return id_ == 0; }
    void await_suspend(Routine::Handle h) const { routine_detail::beginWaitRoutine(h, id_); }
    void await_resume() const noexcept {}

private:
    std::uint64_t id_;
};

inline RoutineHandle::Awaiter RoutineHandle::operator co_await() const {
    return Awaiter(id);
}

}  // namespace eng
