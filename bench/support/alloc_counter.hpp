#pragma once
// Counts heap allocations made through the global operator new (replaced in
// alloc_counter.cpp for every benchmark binary). Use around a measured region:
//   hr::bench::AllocCounter allocs;  ... ;  state.counters["allocs/iter"] =
//   allocs.perIteration(state);
// HR_ALLOC_TRACE=1 makes the counter print the stack of every allocation it sees
// (from construction until trace(false) or destruction).
#include <atomic>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace hr::bench {

std::uint64_t allocationCount();
// Prints the stack of each allocation while on, if HR_ALLOC_TRACE=1 is set (to find what
// allocates in a region that should not); otherwise does nothing.
void traceAllocations(bool on);

class AllocCounter {
public:
    AllocCounter() : start_(allocationCount()) { traceAllocations(true); }
    ~AllocCounter() { traceAllocations(false); }
    AllocCounter(const AllocCounter&) = delete;
    AllocCounter& operator=(const AllocCounter&) = delete;
    std::uint64_t count() const { return allocationCount() - start_; }
    void reset() { start_ = allocationCount(); }
    // Allocations per iteration, as a benchmark counter.
    benchmark::Counter perIteration(const benchmark::State& state) const {
        return benchmark::Counter(static_cast<double>(count()) /
                                  static_cast<double>(state.iterations() ? state.iterations() : 1));
    }

private:
    std::uint64_t start_;
};

}  // namespace hr::bench
