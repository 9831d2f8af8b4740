#pragma once
// The adapter between the ad network's thread and the main loop: wraps an ad event
// handler so that raising the event only posts the call to a MainThreadQueue; the handler
// itself runs when the main loop drains the queue (the engine drains its own once per
// frame, in arrival order).
//
//   // once, at start-up (and in a test fixture): where ad events go
//   host::ads::EventQueueScope events(engine.mainThreadQueue());
//   // any time after, as often as wanted
//   video->onRewarded += host::ads::onMainThread(&HandleRewarded);
//
// onMainThread(handler) looks the event queue up each time the event is raised, so a
// handler registered once per process (on the shared rewarded video) follows the engine
// the app runs now; an event raised while no queue is set is dropped with a debug line.
// onMainThread(queue, handler) posts to one given queue, which must then outlive every
// ad object the handler is added to.
//
// The posted call keeps the sender alive (a shared pointer) and holds a copy of the
// arguments, so it is safe even when the game drops its handle meanwhile.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/main_thread_queue.hpp"
#include "host/ads/ad_client.hpp"

namespace host::ads {

// Sets the queue onMainThread(handler) posts to; null: none. Any thread; a post in
// progress on the network's thread finishes before this returns.
void setEventQueue(eng::MainThreadQueue* queue);
// Posts to the event queue; false (and `task` dropped) when none is set.
bool postToEventQueue(std::function<void()> task);

// Sets the event queue for its lifetime, then puts the previous one back.
class EventQueueScope {
public:
    explicit EventQueueScope(eng::MainThreadQueue& queue);
    ~EventQueueScope();
    EventQueueScope(const EventQueueScope&) = delete;
    EventQueueScope& operator=(const EventQueueScope&) = delete;

private:
    eng::MainThreadQueue* previous_;
};

namespace detail {
eng::MainThreadQueue* exchangeEventQueue(eng::MainThreadQueue* queue);
void noteDroppedEvent();
}  // namespace detail

// Both forms work for any event: the result converts to AdEvent<Args>::Handler for every
// Args that `handler` accepts as (Ad&, const Args&).
template <class F>
auto onMainThread(F handler) {
    return [handler = std::move(handler)](Ad& sender, const auto& args) {
        using Args = std::decay_t<decltype(args)>;
        if (!postToEventQueue([keep = sender.shared_from_this(), copy = Args(args), handler] {
                handler(*keep, copy);
            }))
            detail::noteDroppedEvent();
    };
}

template <class F>
auto onMainThread(eng::MainThreadQueue& queue, F handler) {
    return [&queue, handler = std::move(handler)](Ad& sender, const auto& args) {
        using Args = std::decay_t<decltype(args)>;
        queue.post([keep = sender.shared_from_this(), copy = Args(args), handler] {
            handler(*keep, copy);
        });
    };
}

}  // namespace host::ads
