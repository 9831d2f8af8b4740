#pragma once
// A multicast list of callables: a button's click listeners, a slider's value-changed
// listeners. Listeners run in the order they were added.
//
// Safe to change while firing: a listener added during invoke() is not called by that
// invoke (it runs from the next one on); a listener removed during invoke() is not
// called afterwards, even by the invoke that is running, and a listener may remove
// itself. Storage of removed entries is reclaimed once the outermost invoke returns.
// Adding allocates; invoking never does.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

using ListenerId = std::uint64_t;  // 0 is never a valid id

template <class... Args>
class Listeners {
public:
    using Function = std::function<void(Args...)>;

    Listeners() = default;
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    // Returns the id to remove it with; an empty function is not added (returns 0).
    ListenerId add(Function f) {
        if (!f) return 0;
        ListenerId id = nextId_++;
        entries_.push_back(std::make_unique<Entry>(Entry{id, std::move(f)}));
        return id;
    }
    // False when no listener has this id (already removed, or never added).
    bool remove(ListenerId id) {
        for (auto& e : entries_)
            if (e->id == id && id != 0) {
                e->id = 0;
                compactLater();
                return true;
            }
        return false;
    }
    void clear() {
        for (auto& e : entries_)
            e->id = 0;
        compactLater();
    }
    int count() const {
        int n = 0;
        for (const auto& e : entries_)
            n += e->id != 0;
        return n;
    }
    bool empty() const { return count() == 0; }

    void invoke(Args... args) {
        // Entries live behind pointers, so appending while a listener runs moves nothing
        // that is executing; a removed entry keeps its function until compaction.
        ++depth_;
        struct Leave {
            Listeners* self;
            ~Leave() {
                if (--self->depth_ == 0 && self->needsCompact_) self->compact();
            }
        } leave{this};
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            Entry& e = *entries_[i];
            if (e.id != 0) e.fn(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        Function fn;
    };
    void compactLater() {
        needsCompact_ = true;
        if (depth_ == 0) compact();
    }
    void compact() {
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->id == 0; });
        needsCompact_ = false;
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    ListenerId nextId_ = 1;
    int depth_ = 0;
    bool needsCompact_ = false;
};

}  // namespace eng
