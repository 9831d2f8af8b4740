// Opens arbitrary bytes as the save file (and, after a "\n--WAL--\n" marker, its -wal),
// the way the game does at start-up, then writes and opens it again. Besides crashes and
// sanitizer reports it traps when a rule breaks: looking changed the file, a write
// reported stored did not survive reopening, or a repaired store is not sound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr std::string_view kWalMarker = "\n--WAL--\n";

fs::path g_dir;

void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool sound(const fs::path& file) {
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            ok = text && std::string_view(text) == "ok";
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::setStderrLevel(eng::LogLevel::Off);
    // Memory-backed when possible: every run writes and syncs a file.
    std::string pattern =
        (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()).string() +
        "/hooprush-store-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    g_dir = pattern;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(g_dir, ec))
        fs::remove_all(entry.path(), ec);
    const fs::path file = g_dir / eng::kPrefsFileName;
    const size_t marker = input.find(kWalMarker);
    writeBytes(file, input.substr(0, marker));
    if (marker != std::string_view::npos)
        writeBytes(file.string() + "-wal", input.substr(marker + kWalMarker.size()));

    {
        // Looking never changes the file.
        const std::string before = readBytes(file);
        auto look = eng::openPrefStoreToRead(g_dir);
        check(!look->setInt("Coin", 1));
        check(readBytes(file) == before);
    }

    bool stored = false;
    {
        auto store = eng::openPrefStore(g_dir);
        store->setRetryInterval(std::chrono::milliseconds(0));
        auto plusSeven = [](int v) {
            return static_cast<int>(std::min<std::int64_t>(INT32_MAX, std::int64_t{v} + 7));
        };
        const int coins = store->getInt("Coin");
        store->update(
            [&](eng::PrefTxn& txn) { txn.setInt("Coin", plusSeven(txn.getInt("Coin"))); });
        check(store->getInt("Coin") == plusSeven(coins));
        stored = store->setInt("Fuzz_Probe", 12345) && store->persistent();
        store->poll();
    }
    if (stored) {
        check(sound(file));
        auto again = eng::openPrefStore(g_dir);
        check(again->getInt("Fuzz_Probe") == 12345);
    }
    return 0;
}
