// Start-up of the preference store: whatever is found on disk, the game gets a store it
// can play with, no saved value that can still be read is lost, and one log line says
// what went wrong.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_pref_rows.hpp"
#include "engine/io/sqlite_prefs.hpp"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnsaved =
    "playing without saving for now; changes are kept for this run and saved as soon as the "
    "file can be written";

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

// ---- the steps of a repair, each one system call that a kill may interrupt

std::string lastError() {
    return std::strerror(errno);
}

// Makes a rename or link in `dir` durable: without it a power cut can undo the name.
// Some file systems cannot open or sync a folder at all (the browser's); there the
// rename is as durable as it gets, and only a real I/O error fails the step.
bool syncFolder(const fs::path& dir, std::string& error) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != EIO) return true;
        error = "cannot open the folder to sync it: " + lastError();
        return false;
    }
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
    if (!ok) error = "cannot sync the folder: " + lastError();
    ::close(fd);
    return ok;
}

bool syncFile(const fs::path& file, std::string& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open '" + file.string() + "' to sync it: " + lastError();
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) error = "cannot sync '" + file.string() + "': " + lastError();
    ::close(fd);
    return ok;
}

// The fresh file, filled with the values read from the damaged one, committed and on
// disk under `building`. A plain rollback-journal database: it has no companions, so one
// rename moves all of it. The store turns it into WAL when it opens it.
bool buildFresh(const fs::path& building, const detail::PrefRows& rows, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(building.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    auto step = [&](const char* sql) {
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    };
    step("PRAGMA journal_mode=DELETE");
    step("PRAGMA synchronous=FULL");
    step("BEGIN");
    step(kCreatePrefsTable);
    sqlite3_stmt* insert = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1,
                                &insert, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
        const auto& [key, value] = rows[i];
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, value);
        rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(insert);
    step("COMMIT");
    if (rc != SQLITE_OK) error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        error = "cannot close it";
    }
    return rc == SQLITE_OK && syncFile(building, error);
}

// The name the damaged file is kept under. If an interrupted repair already linked it
// there (same file, same inode), that name is used again rather than a second copy.
fs::path asideName(const fs::path& file) {
    struct stat own {};
    const bool exists = ::lstat(file.c_str(), &own) == 0;
    const std::string prefix = file.filename().string() + ".corrupt-";
    std::error_code ec;
    if (exists)
        for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0 || name.ends_with("-wal") || name.ends_with("-shm"))
                continue;
            struct stat other {};
            if (::lstat(entry.path().c_str(), &other) == 0 && other.st_ino == own.st_ino &&
                other.st_dev == own.st_dev)
                return entry.path();
        }
    const fs::path base = withSuffix(file, ".corrupt-" + localTimestamp());
    fs::path target = base;
    // Two damaged files within one second must not overwrite each other.
    for (int n = 2; pathTaken(target); ++n)
        target = withSuffix(withSuffix(base, "-"), std::to_string(n));
    return target;
}

// A second name for the damaged bytes; the file itself stays where it is until the fresh
// one replaces it. Where hard links are not supported, a synced copy.
bool keepAside(const fs::path& file, const fs::path& aside, std::string& error) {
    struct stat a {
    }, f{};
    if (::lstat(aside.c_str(), &a) == 0 && ::lstat(file.c_str(), &f) == 0 && a.st_ino == f.st_ino &&
        a.st_dev == f.st_dev)
        return true;  // linked by an interrupted repair
    if (::link(file.c_str(), aside.c_str()) == 0) return true;
    if (errno != EPERM && errno != ENOTSUP && errno != EXDEV && errno != EMLINK) {
        error = "it could not be moved aside: " + lastError();
        return false;
    }
    std::error_code ec;
    fs::copy_file(file, aside, ec);
    if (ec) {
        error = "it could not be moved aside: " + ec.message();
        return false;
    }
    return syncFile(aside, error);
}

struct Repair {
    fs::path aside;
    std::string error;  // empty when the fresh file is in place
};

// The last steps, from a complete fresh file under `ready` to that file in place with
// the damaged one kept aside. Safe to run again after a kill at any step: until the
// final rename the damaged file is still the store, and `ready` is still complete.
Repair finishRepair(const fs::path& file, const fs::path& ready) {
    Repair repair;
    const fs::path dir = file.parent_path();
    std::error_code ec;
    const bool damagedThere = fs::exists(fs::symlink_status(file, ec));
    if (damagedThere) {
        repair.aside = asideName(file);
        if (!keepAside(file, repair.aside, repair.error)) return repair;
    }
    // The damaged file's -wal must not be replayed into the fresh file, so it goes
    // first; the fresh file holds what could be read from it already.
    for (std::string_view suffix : kCompanions) {
        const fs::path from = withSuffix(file, suffix);
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        const fs::path to = repair.aside.empty() ? withSuffix(withSuffix(file, ".corrupt"), suffix)
                                                 : withSuffix(repair.aside, suffix);
        if (::rename(from.c_str(), to.c_str()) != 0) {
            repair.error =
                "its " + std::string(suffix) + " file could not be moved aside: " + lastError();
            return repair;
        }
    }
    if (!syncFolder(dir, repair.error)) return repair;
    if (::rename(ready.c_str(), file.c_str()) != 0) {
        repair.error = "the fresh file could not be put in its place: " + lastError();
        return repair;
    }
    syncFolder(dir, repair.error);
    repair.error.clear();  // in place; a failed sync now only risks redoing the repair
    return repair;
}

fs::path buildingName(const fs::path& file) {
    return withSuffix(file, ".building");
}
fs::path readyName(const fs::path& file) {
    return withSuffix(file, ".ready");
}

std::unique_ptr<PrefStore> memoryStore(const detail::PrefRows& rows) {
    auto store = std::make_unique<MemoryPrefStore>();
    for (const auto& [key, value] : rows)
        store->setInt(key, value);
    return store;
}

std::unique_ptr<PrefStore> unsaved(const fs::path& where, const fs::path& file,
                                   const std::string& reason,
                                   PrefProblem problem = PrefProblem::Other) {
    log::errorf("preferences: cannot save to '%s' (%s); %s", where.c_str(), reason.c_str(),
                kUnsaved);
    return SqlitePrefStore::waiting(file, {}, problem, reason);
}

// The file is there but cannot be written (a full disk, permissions, a lock, an I/O
// error): the player still sees their progress, and it is saved once the file takes it.
std::unique_ptr<PrefStore> unsavedFromFile(const fs::path& file, const std::string& reason,
                                           PrefProblem problem) {
    detail::PrefRows rows = detail::salvagePrefRows(file);
    log::errorf(
        "preferences: cannot save to '%s' (%s); %s, starting from the %zu value(s) "
        "read from it",
        file.c_str(), reason.c_str(), kUnsaved, rows.size());
    return SqlitePrefStore::waiting(file, std::move(rows), problem, reason);
}

std::unique_ptr<PrefStore> recoverDamaged(const fs::path& file, const std::string& damage) {
    // Read first: a failure further on must still leave us the values.
    const detail::PrefRows rows = detail::salvagePrefRows(file);
    const size_t kept = rows.size();
    const fs::path building = buildingName(file);
    const fs::path ready = readyName(file);
    std::string error;
    ::unlink(building.c_str());  // a half-built one from an interrupted repair
    if (!buildFresh(building, rows, error) || ::rename(building.c_str(), ready.c_str()) != 0 ||
        !syncFolder(file.parent_path(), error)) {
        if (error.empty()) error = lastError();
        ::unlink(building.c_str());
        log::errorf(
            "preferences: '%s' is damaged (%s) but it could not be moved aside: no fresh file "
            "could be built beside it (%s); %s, with the %zu value(s) still readable from it",
            file.c_str(), damage.c_str(), error.c_str(), kUnsaved, kept);
        return memoryStore(rows);
    }
    const Repair repair = finishRepair(file, ready);
    if (!repair.error.empty()) {
        log::errorf(
            "preferences: '%s' is damaged (%s) but %s; %s, with the %zu value(s) still "
            "readable from it",
            file.c_str(), damage.c_str(), repair.error.c_str(), kUnsaved, kept);
        return memoryStore(rows);
    }
    auto fresh = SqlitePrefStore::open(file);
    if (fresh.status != SqlitePrefStore::OpenStatus::Ok) {
        log::errorf(
            "preferences: '%s' was damaged (%s); moved it to '%s' but the fresh file does not "
            "open (%s); %s, with the %zu value(s) still readable from it",
            file.c_str(), damage.c_str(), repair.aside.c_str(), fresh.reason.c_str(), kUnsaved,
            kept);
        return memoryStore(rows);
    }
    log::errorf(
        "preferences: '%s' was damaged (%s); moved it to '%s' and started a fresh file, "
        "keeping the %zu value(s) that could still be read",
        file.c_str(), damage.c_str(), repair.aside.c_str(), kept);
    return std::move(fresh.store);
}

// A repair killed after its fresh file was complete is finished before anything else;
// one killed while building starts again from the damaged file.
void finishInterruptedRepair(const fs::path& file) {
    std::error_code ec;
    const fs::path ready = readyName(file);
    if (fs::exists(fs::symlink_status(ready, ec))) {
        const Repair repair = finishRepair(file, ready);
        if (repair.error.empty())
            log::errorf(
                "preferences: finished the repair of '%s' that was interrupted last time; the "
                "damaged file is at '%s'",
                file.c_str(), repair.aside.c_str());
        else
            log::errorf("preferences: could not finish the repair of '%s' (%s)", file.c_str(),
                        repair.error.c_str());
    }
    ::unlink(buildingName(file).c_str());
}

std::unique_ptr<PrefStore> openStore(const fs::path& dataDir) {
    std::error_code ec;
    const fs::path file = dataDir / kPrefsFileName;
    fs::create_directories(dataDir, ec);
    if (ec) return unsaved(dataDir, file, "cannot create the folder: " + ec.message());
    finishInterruptedRepair(file);
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return unsaved(file, file, "it exists but is not a regular file");
    auto opened = SqlitePrefStore::open(file);
    switch (opened.status) {
        case SqlitePrefStore::OpenStatus::Ok:
            return std::move(opened.store);
        case SqlitePrefStore::OpenStatus::Damaged:
            return recoverDamaged(file, opened.reason);
        case SqlitePrefStore::OpenStatus::Unusable:
            break;
    }
    if (fs::is_regular_file(status)) return unsavedFromFile(file, opened.reason, opened.problem);
    return unsaved(file, file, opened.reason, opened.problem);
}

// What a looking command gets: the values read, and no way to write them.
class SnapshotPrefStore final : public PrefStore {
public:
    SnapshotPrefStore(fs::path file, detail::PrefRows rows) : file_(std::move(file)) {
        setLoaded(std::move(rows));
    }
    bool persistent() const override { return true; }
    std::string location() const override { return file_.string(); }

protected:
    bool storeBegin() override {
        writeFailed(PrefProblem::ReadOnly, "opened only to look at it");
        return false;
    }
    bool storeValue(std::string_view, int) override { return false; }
    bool storeClear() override { return false; }
    bool storeCommit() override { return false; }
    void storeRollback() override {}

private:
    fs::path file_;
};

// integrity_check through a connection that cannot write.
bool soundToRead(const fs::path& file, std::string& verdict) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    if (rc == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr);
    }
    if (rc == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        verdict = text ? text : "";
    } else {
        verdict = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return verdict == "ok";
}

}  // namespace

std::unique_ptr<PrefStore> openPrefStoreToRead(const std::filesystem::path& dataDir) {
    const fs::path file = dataDir / kPrefsFileName;
    try {
        std::error_code ec;
        // An interrupted repair's complete fresh file is what the next start will use.
        const fs::path ready = readyName(file);
        const fs::path source = fs::exists(fs::symlink_status(ready, ec)) ? ready : file;
        if (!fs::exists(fs::symlink_status(source, ec)))
            return std::make_unique<SnapshotPrefStore>(source, detail::PrefRows{});
        std::string verdict;
        if (!soundToRead(source, verdict)) {
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            log::warningf(
                "preferences: '%s' looks damaged (%s); showing what can still be read; the "
                "game repairs it when it next starts",
                source.c_str(), verdict.c_str());
        }
        return std::make_unique<SnapshotPrefStore>(source, detail::salvagePrefRows(source));
    } catch (const std::exception& e) {
        log::errorf("preferences: could not read the store in '%s' (%s)", dataDir.c_str(),
                    e.what());
    }
    return std::make_unique<SnapshotPrefStore>(file, detail::PrefRows{});
}

std::unique_ptr<PrefStore> openPrefStore(const std::filesystem::path& dataDir) {
    // A write past the file size limit (ulimit -f) must fail like a full disk, not kill
    // the game: the signal is ignored, the write returns EFBIG and is kept for retrying.
    std::signal(SIGXFSZ, SIG_IGN);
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
