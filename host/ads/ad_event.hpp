#pragma once
// A multicast event of an ad object: handlers taking (sender, args), called in the order
// they were added. The ad network raises its events on a thread of its own, so adding and
// removing handlers may happen while an event is being raised elsewhere: the list is
// replaced wholesale under a lock (copy on write) and a raise walks the snapshot it took,
// without holding the lock, so a handler may add or remove handlers (the change applies
// from the next raise).
//
//   ad.onLoaded += [](host::ads::Ad& sender, const host::ads::AdEventArgs&) { ... };
//   auto id = ad.onClosed.add(handler);
//   ad.onClosed.remove(id);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace host::ads {

class Ad;

template <class Args>
class AdEvent {
public:
    using Handler = std::function<void(Ad& sender, const Args& args)>;
    using HandlerId = std::uint64_t;

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    // Returns an id for remove(); an empty handler is ignored and gets id 0.
    HandlerId add(Handler handler) {
        if (!handler) return 0;
        std::lock_guard lock(mutex_);
        auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
        HandlerId id = nextId_++;
        next->push_back({id, std::move(handler)});
        list_ = std::move(next);
        return id;
    }
    AdEvent& operator+=(Handler handler) {
        add(std::move(handler));
        return *this;
    }
    // False when no handler has this id.
    bool remove(HandlerId id) {
        std::lock_guard lock(mutex_);
        if (!list_) return false;
        auto next = std::make_shared<List>();
        next->reserve(list_->size());
        for (const Entry& e : *list_)
            if (e.id != id) next->push_back(e);
        if (next->size() == list_->size()) return false;
        list_ = std::move(next);
        return true;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        list_.reset();
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return list_ ? list_->size() : 0;
    }

    // Calls every handler on the calling thread (the network's own, for the sandbox).
    void raise(Ad& sender, const Args& args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = list_;
        }
        if (!snapshot) return;
        for (const Entry& e : *snapshot)
            e.handler(sender, args);
    }

private:
    struct Entry {
        HandlerId id;
        Handler handler;
    };
    using List = std::vector<Entry>;

    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_;  // guarded by mutex_; never changed in place
    HandlerId nextId_ = 1;
};

}  // namespace host::ads
