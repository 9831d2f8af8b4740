#pragma once
// Counts heap allocations made through the global operator new (replaced in
// alloc_counter.cpp for every benchmark binary). Use around a measured region:
//   hr::bench::AllocCounter allocs;  ... ;  state.counters["allocs/iter"] =
//   allocs.perIteration(state);
#include <atomic>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace hr::bench {

std::uint64_t allocationCount();

class AllocCounter {
public:
    AllocCounter() : start_(allocationCount()) {}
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
