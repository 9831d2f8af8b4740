/*
 * Holds one process-wide queue pointer behind a mutex and posts tasks to it. Setting, swapping and
 * restoring the pointer all go through exchangeEventQueue(), under the same lock as
 * postToEventQueue().
 */
#include "host/ads/main_thread_handler.hpp"

#include <mutex>
#include <utility>

#include "engine/core/log.hpp"

namespace host::ads {
namespace {

struct EventQueue {
    std::mutex mutex;  // held while posting, so the queue cannot go away mid-post
    eng::MainThreadQueue* queue = nullptr;
};

EventQueue& eventQueue() {
    static EventQueue q;
    return q;
}

}  // namespace

namespace detail {

eng::MainThreadQueue* exchangeEventQueue(eng::MainThreadQueue* queue) {
    EventQueue& q = eventQueue();
    std::lock_guard lock(q.mutex);
    return std::exchange(q.queue, queue);
}

void noteDroppedEvent() {
    eng::log::debug("ads: an event came while no event queue was set; dropped");
}

}  // namespace detail

void setEventQueue(eng::MainThreadQueue* queue) {
    detail::exchangeEventQueue(queue);
}

bool postToEventQueue(std::function<void()> task) {
    EventQueue& q = eventQueue();
    std::lock_guard lock(q.mutex);
    if (!q.queue) return false;
    q.queue->post(std::move(task));
    return true;
}

EventQueueScope::EventQueueScope(eng::MainThreadQueue& queue)
    : previous_(detail::exchangeEventQueue(&queue)) {}

// Scopes must end in reverse order: with A then B, ending A first unsets the queue, and ending B
// then puts A's queue back.
EventQueueScope::~EventQueueScope() {
    detail::exchangeEventQueue(previous_);
}

}  // namespace host::ads
