#include "engine/core/handle.hpp"

namespace eng {

std::uint32_t HandleTable::acquire(Handled* target) {
    if (!free_.empty()) {
        std::uint32_t slot = free_.back();
        free_.pop_back();
        slots_[slot].target = target;
        return slot;
    }
    if (slots_.capacity() == 0) slots_.reserve(4096);
    slots_.push_back({target, 1});
    return static_cast<std::uint32_t>(slots_.size() - 1);
}

void HandleTable::release(std::uint32_t slot) {
    Entry& e = slots_[slot];
    e.target = nullptr;
    // A new generation ends every Ref to the old one; 0 is reserved for the empty Ref.
    if (++e.generation == 0) e.generation = 1;
    if (free_.capacity() == 0) free_.reserve(4096);
    free_.push_back(slot);
}

}  // namespace eng
