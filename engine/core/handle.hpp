#pragma once
// Weak handles. Every object and component owns a slot in one process-wide table; a
// Ref<T> remembers (slot, generation) and reads as none once its target is destroyed,
// so a stored reference never dangles. Resolving a Ref is two loads and a compare.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace eng {

class Handled;

class HandleTable {
public:
    static std::uint32_t acquire(Handled* target);
    static void release(std::uint32_t slot);
    static Handled* resolve(std::uint32_t slot, std::uint32_t generation) {
        if (slot >= slots_.size()) return nullptr;
        const Entry& e = slots_[slot];
        return e.generation == generation ? e.target : nullptr;
    }
    static std::uint32_t generation(std::uint32_t slot) { return slots_[slot].generation; }

private:
    struct Entry {
        Handled* target = nullptr;
        std::uint32_t generation = 1;
    };
    // Process-wide and main-thread only, like everything that touches objects.
    static inline std::vector<Entry> slots_;
    static inline std::vector<std::uint32_t> free_;
};

// Base of everything a Ref can point to (objects and components).
class Handled {
public:
    Handled() : slot_(HandleTable::acquire(this)), generation_(HandleTable::generation(slot_)) {}
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;
    // Ends every Ref to this at once, before the derived destructors run.
    void releaseHandle() {
        if (slot_ != kNoSlot) HandleTable::release(slot_);
        slot_ = kNoSlot;
    }
    std::uint32_t handleSlot() const { return slot_; }
    std::uint32_t handleGeneration() const { return generation_; }

protected:
    ~Handled() { releaseHandle(); }

private:
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    std::uint32_t slot_;
    std::uint32_t generation_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, `Ref<Object> r = &obj;`
        if (target) {
            slot_ = target->handleSlot();
            generation_ = target->handleGeneration();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(HandleTable::resolve(slot_, generation_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { slot_ = 0, generation_ = 0; }

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;  // 0: never pointed anywhere
};

}  // namespace eng
