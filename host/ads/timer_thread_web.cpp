// The browser build's TimerThread: the page has one thread, so the tasks run on the
// page's event loop instead, from a browser timeout armed for the earliest due task
// (Real clock) or inside advance() (Manual clock). The order and the delay rules are the
// threaded version's: due order, same-time tasks in scheduling order, a task scheduled by a
// running task counted from that task's due time.
#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <utility>

#include <emscripten/eventloop.h>

#include "engine/core/log.hpp"
#include "host/ads/timer_thread.hpp"

namespace host::ads {
namespace {

// The browser timeout armed for each live timer thread (it has no member for it).
std::unordered_map<const TimerThread*, long>& armedTimeouts() {
    static std::unordered_map<const TimerThread*, long> armed;
    return armed;
}

void fire(void* self) {
    auto* t = static_cast<TimerThread*>(self);
    armedTimeouts().erase(t);
    t->advance(0);  // runs what is due and arms the next timeout
}

}  // namespace

TimerThread::TimerThread(ClockMode mode) : mode_(mode), start_(std::chrono::steady_clock::now()) {
    heap_.reserve(64);
}

TimerThread::~TimerThread() {
    stop();
}

void TimerThread::stop() {
    stop_ = true;
    if (auto it = armedTimeouts().find(this); it != armedTimeouts().end()) {
        emscripten_clear_timeout(it->second);
        armedTimeouts().erase(it);
    }
    std::vector<Timer> dropped;
    dropped.swap(heap_);
}

double TimerThread::nowLocked() const {
    if (mode_ == ClockMode::Manual) return offset_;
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    return elapsed.count() + offset_;
}

double TimerThread::now() const {
    return nowLocked();
}

void TimerThread::schedule(double delaySeconds, Task task) {
    if (!task || stop_) return;
    if (!(delaySeconds > 0)) delaySeconds = 0;  // also NaN
    double base = busy_ ? runningDue_ : nowLocked();
    heap_.push_back({base + delaySeconds, nextSeq_++, std::move(task)});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
    // A task scheduled by a running task is armed when that task is done.
    if (!busy_ && mode_ == ClockMode::Real) run();
}

bool TimerThread::idleBy(double target) const {
    return stop_ || (!busy_ && (heap_.empty() || heap_.front().due > target));
}

void TimerThread::advance(double seconds) {
    if (busy_) {
        eng::log::error("ads: advance() called on the network's own thread; ignored");
        return;
    }
    if (seconds > 0 && std::isfinite(seconds)) offset_ += seconds;
    run();
}

// Runs every task due by now, then arms a browser timeout for the next one.
void TimerThread::run() {
    if (busy_) return;
    while (!stop_ && !heap_.empty() && heap_.front().due <= nowLocked()) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        Timer timer = std::move(heap_.back());
        heap_.pop_back();
        busy_ = true;
        runningDue_ = timer.due;
        threadId_ = std::this_thread::get_id();
        try {
            timer.task();
        } catch (const std::exception& e) {
            eng::log::errorf("ads: an event handler threw on the network's timer: %s", e.what());
        } catch (...) {
            eng::log::error("ads: an event handler threw on the network's timer");
        }
        threadId_ = std::thread::id();
        busy_ = false;
    }
    if (stop_ || heap_.empty() || mode_ == ClockMode::Manual) return;
    auto& armed = armedTimeouts();
    if (auto it = armed.find(this); it != armed.end()) emscripten_clear_timeout(it->second);
    const double ms = std::max(0.0, (heap_.front().due - nowLocked()) * 1000.0);
    armed[this] = emscripten_set_timeout(&fire, ms, this);
}

}  // namespace host::ads
