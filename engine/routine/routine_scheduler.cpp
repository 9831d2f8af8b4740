/*
 * Records what each coroutine waits for and resumes it once that wait is over. The awaiters call
 * the beginWait functions, which note the kind of wait and its starting frame in the promise;
 * resumeReady later tests that note with ready and hands the entry to resumeAt. The scheduler owns
 * the coroutine frames, and an entry with a null handle is dead. While resumeDepth_ is above zero,
 * stops and finished routines leave such dead entries in place, because code further up the stack
 * still walks the vector by index.
 */
#include "engine/routine/routine_scheduler.hpp"

#include <exception>

#include "engine/core/log.hpp"

namespace eng {

// Float rounding of accumulated frame deltas must not push a wait one frame late:
// 30 frames of 1.4/60 s are 0.7 s, even when the sum comes out a hair below.
static constexpr double kWaitEpsilon = 1e-5;

// Rethrows only to learn the type for the log. The exception goes no further: the coroutine then
// reaches final_suspend, which sets finished, so resumeAt destroys it like one that returned
// normally.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        log::errorf("a routine ended with an exception: %s", e.what());
    } catch (...) {
        log::error("a routine ended with an unknown exception");
    }
}

namespace routine_detail {

// Stores an absolute end time, so ready needs only a comparison: 0.5 game seconds begun at frame
// time 2.0 give until = 2.5. NextFrame sets no time, as startFrame alone decides it.
void beginWait(Routine::Handle h, WaitKind kind, double seconds) {
    auto& p = h.promise();
    const Time& t = p.scheduler->time();
    p.wait = kind;
    p.startFrame = t.frameCount();
    if (kind == WaitKind::GameSeconds) p.until = t.frameTimeExact() + seconds;
    if (kind == WaitKind::RealSeconds) p.until = t.unscaledTimeExact() + seconds;
}

void beginWaitUntil(Routine::Handle h, std::function<bool()> predicate) {
    auto& p = h.promise();
    p.wait = WaitKind::Until;
    p.startFrame = p.scheduler->time().frameCount();
    // The predicate lives in the promise until resumeAt clears it, so its captures must stay valid
    // for the whole wait.
    p.predicate = std::move(predicate);
}

void beginWaitRoutine(Routine::Handle h, std::uint64_t id) {
    auto& p = h.promise();
    p.wait = WaitKind::Routine;
    p.startFrame = p.scheduler->time().frameCount();
    p.awaited = id;
}

}  // namespace routine_detail

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {
    entries_.reserve(256);
}

// A coroutine_handle does not free its frame, so suspended routines have to be destroyed
// explicitly.
RoutineScheduler::~RoutineScheduler() {
    stopAll();
}

// Taking the handle out with release keeps the parameter's destructor from destroying the frame.
// An empty routine gives an empty handle. A routine without a wait has already finished when this
// returns, though its handle still has a nonzero id.
RoutineHandle RoutineScheduler::start(Routine routine, const Component* owner) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    // Must be set before the first resume, since the beginWait functions reach the clock through
    // it.
    h.promise().scheduler = this;
    std::uint64_t id = nextId_++;
    entries_.push_back({h, owner, id, false, false});
    resumeAt(entries_.size() - 1);
    return {id};
}

void RoutineScheduler::resumeAt(size_t index) {
    // Copied out, because a reference into entries_ would dangle if the routine starts another and
    // the vector grows.
    Routine::Handle h = entries_[index].handle;
    std::uint64_t id = entries_[index].id;
    // The old wait is wiped before resuming, so the next co_await fills in a clean record and the
    // captures of a used predicate are released.
    h.promise().wait = WaitKind::None;
    h.promise().predicate = nullptr;
    entries_[index].running = true;
    ++resumeDepth_;
    h.resume();
    --resumeDepth_;
    // The routine may have started others (the vector may have grown): find it again.
    for (size_t i = index; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.id != id) continue;
        e.running = false;
        // The routine is suspended again here, so its frame can be destroyed; stop could only flag
        // it while it was running.
        if (e.cancelled || h.promise().finished) {
            h.destroy();
            e.handle = {};
            needsCompact_ = true;
        }
        break;
    }
    if (resumeDepth_ == 0 && needsCompact_) compact();
}

// Tests the frame first, so a wait begun in frame 10 is looked at in frame 11 at the earliest,
// even with zero seconds or a predicate that is already true.
bool RoutineScheduler::ready(const Routine::promise_type& p) const {
    if (time_.frameCount() <= p.startFrame) return false;
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::GameSeconds:
            // With until = 2.5, a clock at 2.499995 already counts as arrived.
            return time_.frameTimeExact() + kWaitEpsilon >= p.until;
        case WaitKind::RealSeconds:
            return time_.unscaledTimeExact() + kWaitEpsilon >= p.until;
        case WaitKind::Until:
            // An empty predicate counts as true; calling an empty std::function would throw.
            return !p.predicate || p.predicate();
        case WaitKind::Routine:
            // A finished, stopped or unknown id ends the wait. A waiter placed after the awaited
            // routine can go on in the same pass in which that one finishes; a waiter placed
            // before it goes on in the next.
            return !isRunning({p.awaited});
    }
    return true;
}

void RoutineScheduler::resumeReady() {
    // Routines started during this pass are appended and are not ready this frame (their
    // waits began in this frame), so iterating up to the growing size is safe.
    ++resumeDepth_;
    // The raised resumeDepth_ keeps nested stops and finishes from compacting, which would shift
    // later entries under i and skip some.
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Not to be used after resumeAt, which may reallocate the vector.
        Entry& e = entries_[i];
        if (!e.handle || e.cancelled || e.running) continue;
        if (!ready(e.handle.promise())) continue;
        resumeAt(i);
    }
    --resumeDepth_;
    if (needsCompact_) compact();
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!handle) return;
    for (Entry& e : entries_) {
        if (e.id != handle.id || !e.handle) continue;
        e.cancelled = true;
        // A running coroutine must not be destroyed, so it keeps its handle and resumeAt ends it
        // at its next suspension.
        if (!e.running) {
            e.handle.destroy();
            e.handle = {};
            needsCompact_ = true;
        }
        break;
    }
    if (resumeDepth_ == 0 && needsCompact_) compact();
}

void RoutineScheduler::stopAllOwnedBy(const Component* owner) {
    // Null marks the engine's own routines, which are not stopped as a group here.
    if (!owner) return;
    for (Entry& e : entries_) {
        if (e.owner != owner || !e.handle || e.cancelled) continue;
        e.cancelled = true;
        if (!e.running) {
            e.handle.destroy();
            e.handle = {};
            needsCompact_ = true;
        }
    }
    if (resumeDepth_ == 0 && needsCompact_) compact();
}

void RoutineScheduler::stopAll() {
    for (Entry& e : entries_) {
        if (!e.handle) continue;
        e.cancelled = true;
        if (!e.running) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    needsCompact_ = true;
    if (resumeDepth_ == 0) compact();
}

// Moves live entries forward without reordering them, so the start order survives: A, dead, C
// becomes A, C.
void RoutineScheduler::compact() {
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle) entries_[out++] = entries_[i];
    entries_.resize(out);
    needsCompact_ = false;
}

// A cancelled routine counts as not running even while it is still executing towards its next
// wait, so routines waiting for it are freed.
bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    if (!handle) return false;
    for (const Entry& e : entries_)
        if (e.id == handle.id) return e.handle && !e.cancelled && !e.handle.promise().finished;
    return false;
}

// Passing null counts the routines that have no owner.
int RoutineScheduler::countOwnedBy(const Component* owner) const {
    int n = 0;
    for (const Entry& e : entries_)
        if (e.owner == owner && e.handle && !e.cancelled) ++n;
    return n;
}

int RoutineScheduler::count() const {
    int n = 0;
    for (const Entry& e : entries_)
        if (e.handle && !e.cancelled) ++n;
    return n;
}

}  // namespace eng
