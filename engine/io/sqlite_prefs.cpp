#include "engine/io/sqlite_prefs.hpp"

#include <algorithm>
#include <climits>
#include <utility>

#include <sqlite3.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_pref_rows.hpp"

namespace eng {
namespace {

using Status = SqlitePrefStore::OpenStatus;

// Only these codes mean the bytes themselves are bad. Anything else (permissions, a full
// disk, another process holding a lock) is about the situation, not the file, and must
// never get a readable store renamed aside.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

bool fail(SqlitePrefStore::OpenResult& result, sqlite3* db, int rc, Status status) {
    result.status = status;
    result.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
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
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &s, nullptr);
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
            result.reason = "quick_check: " + verdict;
        }
    } else {
        fail(result, db, rc, isDamage(rc) ? Status::Damaged : Status::Unusable);
    }
    sqlite3_finalize(s);
    return ok;
}

bool createTable(SqlitePrefStore::OpenResult& result, sqlite3* db) {
    int rc = sqlite3_exec(db,
                          "CREATE TABLE IF NOT EXISTS prefs ("
                          "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                          nullptr, nullptr, nullptr);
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
    if (!store->connect(result) || !checkIntegrity(result, db) || !createTable(result, db) ||
        !store->prepareStatements(result) || !loadRows(result, db, reader) ||
        !makeDurable(result, db, file))
        return result;
    // Sound: from now on closing may fold the -wal back into the file as usual.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    reader.warnRejected(file);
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
    sqlite3_busy_timeout(db_, 2000);
    // Until the file is known to be sound, closing must not checkpoint a -wal into it: a
    // damaged file is set aside exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return true;
}

bool SqlitePrefStore::prepareStatements(OpenResult& result) {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {"INSERT INTO prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
         &stmt_.upsert},
        {"DELETE FROM prefs", &stmt_.clear},
        // IMMEDIATE takes the write lock up front, so a batch cannot fail half way through
        // for want of it.
        {"BEGIN IMMEDIATE", &stmt_.begin},
        {"COMMIT", &stmt_.commit},
        {"ROLLBACK", &stmt_.rollback},
    };
    for (const auto& [sql, out] : statements) {
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
        if (rc != SQLITE_OK) return failSetup(result, db_, rc);
    }
    return true;
}

SqlitePrefStore::~SqlitePrefStore() {
    for (sqlite3_stmt* s : {stmt_.upsert, stmt_.clear, stmt_.begin, stmt_.commit, stmt_.rollback})
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

bool SqlitePrefStore::run(sqlite3_stmt* statement, const char* what) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc == SQLITE_DONE) return true;
    if (what)
        log::errorf("preferences: could not %s in '%s': %s", what, file_.c_str(),
                    sqlite3_errmsg(db_));
    return false;
}

bool SqlitePrefStore::storeValue(std::string_view key, int value) {
    if (key.size() > static_cast<size_t>(INT_MAX)) return false;
    const int keyLength = static_cast<int>(key.size());
    // An empty view may have a null data pointer, which SQLite would bind as NULL.
    const char* text = key.empty() ? "" : key.data();
    if (inBatch_ && sqlite3_get_autocommit(db_)) {
        log::errorf("preferences: not saving '%.*s': its batch has no open transaction", keyLength,
                    text);
        return false;
    }
    // SQLITE_STATIC: the key outlives the step; the stale binding is replaced next time.
    sqlite3_bind_text(stmt_.upsert, 1, text, keyLength, SQLITE_STATIC);
    sqlite3_bind_int(stmt_.upsert, 2, value);
    if (run(stmt_.upsert, nullptr)) return true;
    log::errorf("preferences: could not save '%.*s' in '%s': %s", keyLength, text, file_.c_str(),
                sqlite3_errmsg(db_));
    return false;
}

bool SqlitePrefStore::storeClear() {
    return run(stmt_.clear, "remove every value");
}

bool SqlitePrefStore::storeBegin() {
    inBatch_ = true;
    return run(stmt_.begin, "start a batch");
}

bool SqlitePrefStore::storeCommit() {
    if (!run(stmt_.commit, "commit a batch")) return false;  // the base rolls back next
    inBatch_ = false;
    return true;
}

void SqlitePrefStore::storeRollback() {
    inBatch_ = false;
    // After some I/O errors SQLite has already rolled the transaction back itself.
    if (!sqlite3_get_autocommit(db_)) run(stmt_.rollback, "roll back a batch");
}

}  // namespace eng
