// Host stand-ins on per-frame paths: draining the main-thread queue, the window's polls of
// the sandbox network, and cutting host lines. Each reports heap allocations per iteration;
// the drain and the polls must stay at 0 in steady state.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "host/ads/sandbox_network.hpp"
#include "host/desktop/line_reader.hpp"

namespace {

// Posts 8 small tasks (they fit std::function's inline storage) and drains them: one
// frame's worth of ad events and host messages, and more.
void BM_QueuePostAndDrain8(benchmark::State& state) {
    eng::MainThreadQueue queue;
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        queue.post([&sum] { ++sum; });
    queue.drain();  // warm: both lists have their capacity
    hr::bench::AllocCounter drainAllocs;
    hr::bench::AllocCounter allocs;
    std::uint64_t drainOnly = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            queue.post([&sum] { ++sum; });
        drainAllocs.reset();
        benchmark::DoNotOptimize(queue.drain());
        drainOnly += drainAllocs.count();
    }
    state.counters["allocs/iter"] = allocs.perIteration(state);
    state.counters["drain allocs"] = static_cast<double>(drainOnly);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_QueuePostAndDrain8);

// What the window asks the sandbox every frame while an ad and a banner are up.
void BM_SandboxPerFramePolls(benchmark::State& state) {
    host::ads::SandboxAdNetwork net({}, host::ads::ClockMode::Manual);
    auto banner =
        net.createBanner("unit/b", host::ads::AdSize::smartBanner(), host::ads::AdPosition::Top);
    banner->loadAd(host::ads::AdRequest::Builder().build());
    auto video = net.rewardedVideo();
    video->loadAd(host::ads::AdRequest::Builder().build(), "unit/v");
    net.advance(1);
    video->show();
    net.advance(0);
    hr::bench::AllocCounter allocs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(net.suspendsGame());
        benchmark::DoNotOptimize(net.fullScreen());
        benchmark::DoNotOptimize(net.banner());
    }
    state.counters["allocs/iter"] = allocs.perIteration(state);
}
BENCHMARK(BM_SandboxPerFramePolls);

struct CountLines final : host::desktop::LineSink {
    std::size_t bytes = 0;
    void line(std::size_t, std::string_view text) override { bytes += text.size(); }
    void tooLong(std::size_t, std::size_t) override {}
};

// 16 KiB reads of typical host lines, cut into lines (throughput of the reader thread).
void BM_LineReader16KiBReads(benchmark::State& state) {
    std::string block;
    while (block.size() < 16 * 1024)
        block +=
            "GameSDKManager OnMessageFacebookGetScore "
            "[{\"data\":[{\"user\":{\"id\":\"1\"},\"score\":4}]}]\n";
    host::desktop::LineReader reader;
    CountLines sink;
    reader.feed(block, sink);
    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        reader.feed(block, sink);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
    state.counters["allocs/iter"] = allocs.perIteration(state);
    benchmark::DoNotOptimize(sink.bytes);
}
BENCHMARK(BM_LineReader16KiBReads);

}  // namespace
