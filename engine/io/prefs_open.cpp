// Start-up of the preference store: whatever is found on disk, the game gets a store it
// can play with, no saved value that can still be read is lost, and one log line says
// what went wrong.
#include <ctime>
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_pref_rows.hpp"
#include "engine/io/sqlite_prefs.hpp"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnsaved = "playing without saving; nothing changed from now on is kept";

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    std::string s = path.native();
    s += suffix;
    return s;
}

// SQLite's companions of a database file; they belong to it and move with it. A -wal
// left beside a fresh file would be replayed into it.
constexpr std::string_view kCompanions[] = {"-wal", "-shm"};

bool pathTaken(const fs::path& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (std::string_view suffix : kCompanions)
        if (fs::exists(fs::symlink_status(withSuffix(base, suffix), ec))) return true;
    return false;
}

std::string localTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return stamp;
}

struct SetAside {
    fs::path to;
    std::string error;  // empty when the file and its companions all moved
};

// Renames, never copies or deletes: the damaged bytes stay for whoever wants to look.
SetAside setAside(const fs::path& file) {
    const fs::path base = withSuffix(file, ".corrupt-" + localTimestamp());
    fs::path target = base;
    // Two damaged files within one second must not overwrite each other.
    for (int n = 2; pathTaken(target); ++n)
        target = withSuffix(withSuffix(base, "-"), std::to_string(n));
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) return {{}, "it could not be moved aside: " + ec.message()};
    for (std::string_view suffix : kCompanions) {
        const fs::path from = withSuffix(file, suffix);
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, withSuffix(target, suffix), ec);
        if (ec)
            return {target, "it was moved to '" + target.string() + "' but its " +
                                std::string(suffix) + " file could not be: " + ec.message()};
    }
    return {target, {}};
}

std::unique_ptr<PrefStore> memoryStore(const detail::PrefRows& rows) {
    auto store = std::make_unique<MemoryPrefStore>();
    for (const auto& [key, value] : rows)
        store->setInt(key, value);
    return store;
}

std::unique_ptr<PrefStore> unsaved(const fs::path& where, const std::string& reason) {
    log::errorf("preferences: cannot save to '%s' (%s); %s", where.c_str(), reason.c_str(),
                kUnsaved);
    return std::make_unique<MemoryPrefStore>();
}

// The file is there but cannot be written (permissions, a lock, an I/O error): the
// player still sees their progress.
std::unique_ptr<PrefStore> unsavedFromFile(const fs::path& file, const std::string& reason) {
    const detail::PrefRows rows = detail::salvagePrefRows(file);
    log::errorf(
        "preferences: cannot save to '%s' (%s); %s, starting from the %zu value(s) "
        "read from it",
        file.c_str(), reason.c_str(), kUnsaved, rows.size());
    return memoryStore(rows);
}

std::unique_ptr<PrefStore> recoverDamaged(const fs::path& file, const std::string& damage) {
    // Read first: once renamed, a failure further on must still leave us the values.
    const detail::PrefRows rows = detail::salvagePrefRows(file);
    const size_t kept = rows.size();
    const SetAside aside = setAside(file);
    if (!aside.error.empty()) {
        log::errorf(
            "preferences: '%s' is damaged (%s) but %s; %s, with the %zu value(s) "
            "still readable from it",
            file.c_str(), damage.c_str(), aside.error.c_str(), kUnsaved, kept);
        return memoryStore(rows);
    }
    auto fresh = SqlitePrefStore::open(file);
    std::string freshError = fresh.reason;
    if (fresh.status == SqlitePrefStore::OpenStatus::Ok) {
        PrefStore::Batch batch(*fresh.store);
        for (const auto& [key, value] : rows)
            fresh.store->setInt(key, value);
        if (batch.commit()) {
            log::errorf(
                "preferences: '%s' was damaged (%s); moved it to '%s' and started a "
                "fresh file, keeping the %zu value(s) that could still be read",
                file.c_str(), damage.c_str(), aside.to.c_str(), kept);
            return std::move(fresh.store);
        }
        freshError = "the readable values could not be copied into it";
    }
    log::errorf(
        "preferences: '%s' was damaged (%s); moved it to '%s' but could not start a "
        "fresh file (%s); %s, with the %zu value(s) still readable from it",
        file.c_str(), damage.c_str(), aside.to.c_str(), freshError.c_str(), kUnsaved, kept);
    return memoryStore(rows);
}

std::unique_ptr<PrefStore> openStore(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return unsaved(dataDir, "cannot create the folder: " + ec.message());
    const fs::path file = dataDir / kPrefsFileName;
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return unsaved(file, "it exists but is not a regular file");
    auto opened = SqlitePrefStore::open(file);
    switch (opened.status) {
        case SqlitePrefStore::OpenStatus::Ok:
            return std::move(opened.store);
        case SqlitePrefStore::OpenStatus::Damaged:
            return recoverDamaged(file, opened.reason);
        case SqlitePrefStore::OpenStatus::Unusable:
            break;
    }
    if (fs::is_regular_file(status)) return unsavedFromFile(file, opened.reason);
    return unsaved(file, opened.reason);
}

}  // namespace

std::unique_ptr<PrefStore> openPrefStore(const std::filesystem::path& dataDir) {
    try {
        return openStore(dataDir);
    } catch (const std::exception& e) {
        // Out of memory, or a path the file system library refuses: still no crash.
        log::errorf("preferences: could not open the store in '%s' (%s); %s", dataDir.c_str(),
                    e.what(), kUnsaved);
    }
    return std::make_unique<MemoryPrefStore>();
}

}  // namespace eng
