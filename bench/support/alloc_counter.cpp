/*
 * Replaces the global operator new and delete for the whole program, so that each allocation made
 * through them adds one to a shared total and prints its stack while tracing is on. Memory comes
 * from malloc or aligned_alloc, and since free releases both, the delete forms can all be alike.
 */
#include "bench/support/alloc_counter.hpp"

#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<bool> g_tracing{false};
thread_local bool t_inTrace = false;

// With HR_ALLOC_TRACE=1, every allocation made while an AllocCounter traces prints the
// stack that made it (symbol names need -rdynamic or a look-up with addr2line).
void count() {
    // Relaxed order is enough: only the total matters, and no other data is published through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // An allocation made by the tracing itself comes back here: it is counted, but the thread's
    // flag stops it from recursing.
    if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
    t_inTrace = true;  // backtrace() itself may allocate on its first call
    void* frames[32];
    int n = backtrace(frames, 32);
    static const char kHead[] = "--- allocation\n";
    (void)!write(2, kHead, sizeof kHead - 1);
    backtrace_symbols_fd(frames, n, 2);
    t_inTrace = false;
}
}  // namespace

namespace hr::bench {
std::uint64_t allocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}
void traceAllocations(bool on) {
    static const bool wanted = [] {
        const char* v = std::getenv("HR_ALLOC_TRACE");
        return v && *v == '1';
    }();
    g_tracing.store(on && wanted, std::memory_order_relaxed);
}
}  // namespace hr::bench

void* operator new(std::size_t n) {
    count();
    // malloc(0) may return null, which would read as out of memory.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    count();
    std::size_t al = static_cast<std::size_t>(a);
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 * 64
    // = 128.
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
