#include "engine/io/sqlite_prefs.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <sqlite3.h>
#include <sys/resource.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_pref_rows.hpp"

namespace eng {
namespace {

using Status = SqlitePrefStore::OpenStatus;

// Only these codes mean the bytes themselves are bad. Anything else (permissions, a full
// disk, another process holding a lock) is about the situation, not the file, and must
// never get a readable store renamed aside.
// A value longer than this cannot be ours (keys are short, values are integers); a file
// holding one is not read into memory but treated as damaged.
constexpr int kMaxStoredLength = 1 << 16;

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
           primary == SQLITE_TOOBIG;
}

PrefProblem classifyFailure(int rc, int systemErrno) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_IOERR || primary == SQLITE_FULL) {
        // The system's own reason says more than SQLite's code.
        if (systemErrno == EFBIG) return PrefProblem::TooLarge;
        if (systemErrno == ENOSPC || systemErrno == EDQUOT) return PrefProblem::DiskFull;
        if (systemErrno == EROFS) return PrefProblem::ReadOnly;
        // SQLite does not always pass EFBIG on; a failed write under a file size limit
        // (ulimit -f) is most likely that limit.
        rlimit limit{};
        if ((rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_TRUNCATE) &&
            getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            return PrefProblem::TooLarge;
    }
    switch (primary) {
        case SQLITE_FULL:
            return PrefProblem::DiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return PrefProblem::Locked;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return PrefProblem::ReadOnly;
        case SQLITE_IOERR:
            return PrefProblem::IoError;
        default:
            return PrefProblem::Other;
    }
}

bool fail(SqlitePrefStore::OpenResult& result, sqlite3* db, int rc, Status status) {
    result.status = status;
    result.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    result.problem = classifyFailure(rc, db ? sqlite3_system_errno(db) : 0);
    return false;
}

// A plain SQLITE_ERROR while setting up the table means a prefs table of another shape
// (a file that is not ours); writing into it is not safe, so it is set aside like a
// damaged one.
bool failSetup(SqlitePrefStore::OpenResult& result, sqlite3* db, int rc) {
    const bool foreign = (rc & 0xff) == SQLITE_ERROR;
    return fail(result, db, rc, isDamage(rc) || foreign ? Status::Damaged : Status::Unusable);
}

bool checkIntegrity(SqlitePrefStore::OpenResult& result, sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    bool ok = false;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string verdict = text ? text : "";
        ok = verdict == "ok";
        if (!ok) {
            // The verdict spans lines; the log wants one.
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            result.status = Status::Damaged;
            result.reason = "integrity_check: " + verdict;
        }
    } else {
        fail(result, db, rc, isDamage(rc) ? Status::Damaged : Status::Unusable);
    }
    sqlite3_finalize(s);
    return ok;
}

// Only our table (and the index SQLite keeps for its key) may touch it. A trigger or a
// view in the file would run code of the file's choosing when we write or read, so such
// a file is not opened but set aside as damaged; tables of other programs are left
// alone and never read.
bool checkSchema(SqlitePrefStore::OpenResult& result, sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &s,
                                nullptr);
    std::string refused;
    auto text = [&](int column) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return std::string(t ? t : "");
    };
    while (rc == SQLITE_OK && refused.empty() && sqlite3_step(s) == SQLITE_ROW) {
        const std::string type = text(0), name = text(1), table = text(2), sql = text(3);
        if (type == "trigger" || type == "view")
            refused = "it holds a " + type + " (" + log::quoted(name, 60) + ")";
        else if (type == "table" && name == "prefs" && sql != kCreatePrefsTable)
            refused = "its prefs table is not ours";
        else if (type == "index" && table == "prefs" && name != "sqlite_autoindex_prefs_1")
            refused = "it holds an index of its own on prefs";
    }
    if (rc == SQLITE_OK) rc = sqlite3_errcode(db);
    sqlite3_finalize(s);
    if (!refused.empty()) {
        result.status = Status::Damaged;
        result.reason = refused;
        return false;
    }
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    return fail(result, db, rc, isDamage(rc) ? Status::Damaged : Status::Unusable);
}

bool createTable(SqlitePrefStore::OpenResult& result, sqlite3* db) {
    const std::string sql = std::string("CREATE TABLE IF NOT EXISTS") +
                            std::string(kCreatePrefsTable).substr(std::strlen("CREATE TABLE"));
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK || failSetup(result, db, rc);
}

// Last, once the file is known to be ours and sound: switching to WAL writes the header,
// and a file about to be set aside must be left exactly as it was found.
bool makeDurable(SqlitePrefStore::OpenResult& result, sqlite3* db,
                 const std::filesystem::path& file) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // Some file systems cannot share memory for WAL; the rollback journal with
        // synchronous=FULL is just as durable, only slower.
        if (!mode || std::string_view(mode) != "wal")
            log::warningf("preferences: '%s' uses journal mode '%s' instead of WAL", file.c_str(),
                          mode ? mode : "?");
        rc = SQLITE_OK;
    }
    sqlite3_finalize(s);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ||
           fail(result, db, rc, isDamage(rc) ? Status::Damaged : Status::Unusable);
}

bool loadRows(SqlitePrefStore::OpenResult& result, sqlite3* db, detail::PrefRowReader& reader) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr);
    if (rc != SQLITE_OK) return failSetup(result, db, rc);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        reader.take(s, 0);
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE) return true;
    return fail(result, db, rc, isDamage(rc) ? Status::Damaged : Status::Unusable);
}

}  // namespace

SqlitePrefStore::OpenResult SqlitePrefStore::open(const std::filesystem::path& file) {
    OpenResult result;
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(file));
    detail::PrefRowReader reader;
    sqlite3*& db = store->db_;
    if (!store->connect(result) || !checkIntegrity(result, db) || !checkSchema(result, db) ||
        !createTable(result, db) || !store->prepareStatements(result) ||
        !loadRows(result, db, reader) || !makeDurable(result, db, file))
        return result;
    // Sound: from now on closing may fold the -wal back into the file as usual.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    reader.warnRejected(file);
    store->readDataVersion(store->dataVersion_);
    store->setLoaded(std::move(reader.rows()));
    result.status = Status::Ok;
    result.store = std::move(store);
    return result;
}

bool SqlitePrefStore::connect(OpenResult& result) {
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    int rc = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) return fail(result, db_, rc, Status::Unusable);
    // SQLite quietly opens a file it may not write read-only; every save would then fail,
    // so refuse now.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        result.status = Status::Unusable;
        result.reason = "the file is read-only";
        return false;
    }
    // Another copy of the game may be writing for a moment.
    sqlite3_busy_timeout(db_, static_cast<int>(kFrameLockWait.count()));
    // Until the file is known to be sound, closing must not checkpoint a -wal into it: a
    // damaged file is set aside exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxStoredLength);
    return true;
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::waiting(
    const std::filesystem::path& file, std::vector<std::pair<std::string, int>> rows,
    PrefProblem problem, std::string_view reason) {
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(file));
    store->setLoaded(std::move(rows));
    store->noteProblem(problem, reason);
    return store;
}

bool SqlitePrefStore::reconnect() {
    OpenResult opened = open(file_);
    if (opened.status != OpenStatus::Ok) {
        writeFailed(opened.status == OpenStatus::Damaged ? PrefProblem::Other : opened.problem,
                    opened.reason);
        return false;
    }
    std::swap(db_, opened.store->db_);
    std::swap(stmt_, opened.store->stmt_);
    sqlite3_busy_timeout(db_, lockWaitMs_);
    // What the file holds now is read inside the first transaction.
    dataVersion_ = -1;
    return true;
}

bool SqlitePrefStore::prepareStatements(OpenResult& result) {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {"INSERT INTO prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
         &stmt_.upsert},
        {"DELETE FROM prefs", &stmt_.clear},
        // IMMEDIATE takes the write lock up front, so the values read inside it stay
        // what they are until the commit: no other process can write in between.
        {"BEGIN IMMEDIATE", &stmt_.begin},
        {"COMMIT", &stmt_.commit},
        {"ROLLBACK", &stmt_.rollback},
        {"SELECT value FROM prefs WHERE key = ?1", &stmt_.select},
        {"SELECT key, value FROM prefs", &stmt_.selectAll},
        {"PRAGMA data_version", &stmt_.dataVersion},
    };
    for (const auto& [sql, out] : statements) {
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
        if (rc != SQLITE_OK) return failSetup(result, db_, rc);
    }
    return true;
}

SqlitePrefStore::~SqlitePrefStore() {
    if (pendingWrites() > 0) {
        // Last chance: wait a little longer for a lock than a frame could.
        setLockWait(std::chrono::milliseconds(500));
        if (!flush())
            log::errorf("preferences: %zu change(s) could not be saved to '%s' (%s) and are lost",
                        pendingWrites(), file_.c_str(), describe(problem()));
    }
    for (sqlite3_stmt* s : {stmt_.upsert, stmt_.clear, stmt_.begin, stmt_.commit, stmt_.rollback,
                            stmt_.select, stmt_.selectAll, stmt_.dataVersion})
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

void SqlitePrefStore::setLockWait(std::chrono::milliseconds wait) {
    lockWaitMs_ = static_cast<int>(wait.count());
    if (db_) sqlite3_busy_timeout(db_, lockWaitMs_);
}

void SqlitePrefStore::failed(int rc, const char* what) {
    const int err = sqlite3_system_errno(db_);
    std::string detail = std::string("could not ") + what + ": " + sqlite3_errmsg(db_);
    writeFailed(classifyFailure(rc, err), detail);
}

bool SqlitePrefStore::run(sqlite3_stmt* statement, const char* what) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc == SQLITE_DONE) return true;
    failed(rc, what);
    return false;
}

bool SqlitePrefStore::storeBegin() {
    if (!db_ && !reconnect()) return false;
    if (!run(stmt_.begin, "take the write lock")) return false;
    inTxn_ = true;
    return true;
}

bool SqlitePrefStore::storeRead(std::string_view key, std::optional<int>& value) {
    if (key.size() > static_cast<size_t>(INT_MAX)) return false;
    const char* text = key.empty() ? "" : key.data();
    sqlite3_bind_text(stmt_.select, 1, text, static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(stmt_.select);
    value.reset();
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt_.select, 0) == SQLITE_INTEGER) {
        // The same rule as the load: what is not a 32-bit integer reads as unset.
        const sqlite3_int64 v = sqlite3_column_int64(stmt_.select, 0);
        if (v >= INT_MIN && v <= INT_MAX) value = static_cast<int>(v);
    }
    sqlite3_reset(stmt_.select);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
    failed(rc, "read a value");
    return false;
}

bool SqlitePrefStore::storeValue(std::string_view key, int value) {
    if (key.size() > static_cast<size_t>(INT_MAX)) return false;
    const int keyLength = static_cast<int>(key.size());
    // An empty view may have a null data pointer, which SQLite would bind as NULL.
    const char* text = key.empty() ? "" : key.data();
    if (!inTxn_ || sqlite3_get_autocommit(db_)) {
        // SQLite rolled the transaction back after an I/O error: a write now would
        // commit on its own and break "both or neither".
        writeFailed(PrefProblem::IoError, "the transaction was rolled back by an earlier error");
        return false;
    }
    // SQLITE_STATIC: the key outlives the step; the stale binding is replaced next time.
    sqlite3_bind_text(stmt_.upsert, 1, text, keyLength, SQLITE_STATIC);
    sqlite3_bind_int(stmt_.upsert, 2, value);
    return run(stmt_.upsert, "save a value");
}

bool SqlitePrefStore::storeClear() {
    return run(stmt_.clear, "remove every value");
}

bool SqlitePrefStore::storeCommit() {
    if (!run(stmt_.commit, "commit")) return false;  // the base rolls back next
    inTxn_ = false;
    return true;
}

void SqlitePrefStore::storeRollback() {
    inTxn_ = false;
    // After some I/O errors SQLite has already rolled the transaction back itself.
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_step(stmt_.rollback);
        sqlite3_reset(stmt_.rollback);
    }
}

bool SqlitePrefStore::readDataVersion(long long& version) {
    const int rc = sqlite3_step(stmt_.dataVersion);
    if (rc == SQLITE_ROW) version = sqlite3_column_int64(stmt_.dataVersion, 0);
    sqlite3_reset(stmt_.dataVersion);
    return rc == SQLITE_ROW;
}

bool SqlitePrefStore::storeChanged() {
    if (!db_) return false;
    long long version = 0;
    // A failed look (the file locked for a moment) is tried again next frame.
    if (!readDataVersion(version) || version == dataVersion_) return false;
    dataVersion_ = version;
    return true;
}

std::optional<std::vector<std::pair<std::string, int>>> SqlitePrefStore::storeLoadAll() {
    if (!db_) return std::nullopt;
    detail::PrefRowReader reader;
    int rc;
    while ((rc = sqlite3_step(stmt_.selectAll)) == SQLITE_ROW)
        reader.take(stmt_.selectAll, 0);
    sqlite3_reset(stmt_.selectAll);
    if (rc != SQLITE_DONE) return std::nullopt;
    return std::move(reader.rows());
}

}  // namespace eng
