#include <cstdint>
#include <limits>
#include <string>

#include <sqlite3.h>

#include "engine/io/sqlite_pref_rows.hpp"

namespace eng::detail {
namespace {

// A corrupt page ends a table scan, but the pages after it are often fine: after a
// failure the scan restarts further along the rowid range, jumping twice as far each
// time it lands on the bad page again, until it gets past it. Rows just beyond the bad
// page may be skipped; everything before it and well after it is kept.
void walkByRowid(sqlite3_stmt* statement, PrefRowReader& reader) {
    // Our rows always have positive rowids: SQLite hands them out from 1 upward.
    std::int64_t after = 0;
    std::int64_t jump = 1;
    while (true) {
        sqlite3_reset(statement);
        sqlite3_bind_int64(statement, 1, after);
        bool advanced = false;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            std::int64_t rowid = sqlite3_column_int64(statement, 0);
            if (rowid <= after) {  // a damaged tree can loop; never read a row twice
                rc = SQLITE_DONE;
                break;
            }
            after = rowid;
            advanced = true;
            reader.take(statement, 1);
        }
        if (rc == SQLITE_DONE) return;
        if (advanced) jump = 1;
        if (after > std::numeric_limits<std::int64_t>::max() - jump) return;
        after += jump;
        if (jump > std::numeric_limits<std::int64_t>::max() / 2) return;
        jump *= 2;
    }
}

// For a prefs table without rowids (not ours, but possible in a foreign file): one pass.
void scanOnce(sqlite3_stmt* statement, PrefRowReader& reader) {
    while (sqlite3_step(statement) == SQLITE_ROW)
        reader.take(statement, 0);
}

// Reads what it can through `name` (a path, or a URI); the first error SQLite gave.
int readInto(PrefRowReader& reader, const std::string& name, int flags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        // Read-only already rules out writing the file; this also keeps the -wal as is.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // Without it, a file shorter than its header says (truncated) is refused whole,
        // though its first pages are fine. Harmless here: the connection cannot write.
        sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        rc = sqlite3_prepare_v2(db,
                                "SELECT rowid, key, value FROM prefs WHERE rowid > ?1 "
                                "ORDER BY rowid",
                                -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            walkByRowid(statement, reader);
        } else if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &statement,
                                      nullptr) == SQLITE_OK) {
            rc = SQLITE_OK;
            scanOnce(statement, reader);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rc;
}

std::string fileUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (char c : file.native()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri;
}

}  // namespace

PrefRows salvagePrefRows(const std::filesystem::path& file) {
    PrefRowReader reader;
    const int rc = readInto(reader, file.native(), SQLITE_OPEN_READONLY);
    const int primary = rc & 0xff;
    if (reader.rows().empty() && (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY)) {
        // A WAL file in a folder we may not write: SQLite must create the -shm to read it,
        // unless told the file cannot change. Nobody can be writing it (we could not), so
        // that holds; only a leftover -wal goes unread, and the file stays as it is.
        readInto(reader, fileUri(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    reader.warnRejected(file);
    return std::move(reader.rows());
}

}  // namespace eng::detail
