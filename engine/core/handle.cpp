#include "engine/core/handle.hpp"

namespace eng {

std::vector<HandleTable::Entry>& HandleTable::slots() {
    static std::vector<Entry> s = [] {
        std::vector<Entry> v;
        v.reserve(4096);
        return v;
    }();
    return s;
}

std::vector<std::uint32_t>& HandleTable::freeList() {
    static std::vector<std::uint32_t> f = [] {
        std::vector<std::uint32_t> v;
        v.reserve(4096);
        return v;
    }();
    return f;
}

std::uint32_t HandleTable::acquire(Handled* target) {
    auto& s = slots();
    auto& f = freeList();
    if (!f.empty()) {
        std::uint32_t slot = f.back();
        f.pop_back();
        s[slot].target = target;
        return slot;
    }
    s.push_back({target, 1});
    return static_cast<std::uint32_t>(s.size() - 1);
}

void HandleTable::release(std::uint32_t slot) {
    Entry& e = slots()[slot];
    e.target = nullptr;
    // A new generation ends every Ref to the old one; 0 is reserved for the empty Ref.
    if (++e.generation == 0) e.generation = 1;
    freeList().push_back(slot);
}

}  // namespace eng
