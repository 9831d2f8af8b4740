// The preference store's costs as the game sees them: reads happen every frame (coin
// counters, unlocked balls), so they must be free; writes happen on a score or a
// purchase, and each one waits for the disk.
//
// Targets: cached getInt <= 100 ns with 0 allocations; durable setInt <= 1 ms.
// The store lives in a fresh folder under $TMPDIR (or /tmp); point TMPDIR at the disk you
// care about, since on tmpfs an fsync costs nothing.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/io/sqlite_prefs.hpp"

namespace {

namespace fs = std::filesystem;

class BenchStore {
public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "hooprush-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        store_ = eng::openPrefStore(dir_);
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    eng::PrefStore& store() { return *store_; }
    // A benchmark of the fallback store would measure nothing worth knowing.
    bool usable(benchmark::State& state) const {
        if (!store_->persistent()) state.SkipWithError("no writable temp folder");
        return store_->persistent();
    }

private:
    fs::path dir_;
    std::unique_ptr<eng::PrefStore> store_;
};

void BM_CachedGetInt(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    eng::PrefStore& prefs = bench.store();
    // A realistic number of neighbours in the table, so the lookup is not trivially hot.
    for (int i = 0; i < 64; ++i)
        prefs.setInt("Ball_" + std::to_string(i), i);
    prefs.setInt("Coin", 1234);
    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.getInt("Coin"));
    state.counters["allocs/iter"] = allocs.perIteration(state);
}
BENCHMARK(BM_CachedGetInt);

void BM_DurableSetInt(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    eng::PrefStore& prefs = bench.store();
    int coins = 0;
    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        prefs.setInt("Coin", ++coins);
    state.counters["allocs/iter"] = allocs.perIteration(state);
}
// Wall time: the cost is waiting for the disk, which CPU time does not see.
BENCHMARK(BM_DurableSetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A purchase: coins down, ball unlocked, one transaction.
void BM_TwoKeyBatch(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    eng::PrefStore& prefs = bench.store();
    int coins = 1 << 30;
    hr::bench::AllocCounter allocs;
    for (auto _ : state) {
        eng::PrefStore::Batch batch(prefs);
        prefs.setInt("Coin", --coins);
        prefs.setInt("Ball_7", coins & 1);
        benchmark::DoNotOptimize(batch.commit());
    }
    state.counters["allocs/iter"] = allocs.perIteration(state);
}
BENCHMARK(BM_TwoKeyBatch)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A frame that rewards coins while another process holds the file's write lock: the
// write is queued, never waits past the frame lock wait. Target: max <= 20 ms per frame
// (the "max_ms" counter); typical far below.
void BM_FrameWriteWhileLocked(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    eng::PrefStore& prefs = bench.store();
    prefs.setInt("Coin", 0);
    sqlite3* other = nullptr;
    sqlite3_open(prefs.location().c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        prefs.update([](eng::PrefTxn& t) { t.setInt("Coin", t.getInt("Coin") + 1); });
        prefs.poll();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
    }
    state.counters["max_ms"] = worst;
    state.counters["queued"] = static_cast<double>(prefs.pendingWrites());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    prefs.flush();
}
BENCHMARK(BM_FrameWriteWhileLocked)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(3000);

// The same on a full disk: a small tmpfs mounted for the run (needs the right to mount;
// skipped otherwise), filled to the last byte. Target: max <= 20 ms per frame.
void BM_FrameWriteOnFullDisk(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "hooprush-bench-full-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return state.SkipWithError("mkdtemp failed");
    const fs::path dir = pattern;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0) {
        fs::remove(dir);
        return state.SkipWithError("cannot mount a tmpfs here (needs root)");
    }
    double worst = 0;
    {
        auto prefs = eng::openPrefStore(dir);
        prefs->setInt("Coin", 0);
        {
            std::ofstream filler(dir / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size()) && filler.flush()) {
            }
        }
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            prefs->update([](eng::PrefTxn& t) { t.setInt("Coin", t.getInt("Coin") + 1); });
            prefs->poll();
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            worst = std::max(worst, took.count());
        }
        state.counters["max_ms"] = worst;
        state.counters["queued"] = static_cast<double>(prefs->pendingWrites());
        fs::remove(dir / "filler");
    }
    ::umount2(dir.c_str(), MNT_DETACH);
    fs::remove(dir);
}
BENCHMARK(BM_FrameWriteOnFullDisk)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(3000);

}  // namespace
