#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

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

bool isTable(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    bool table = false;
    if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", -1, &s,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        table = type && std::string_view(type) == "table";
    } else {
        // An unreadable schema (a truncated file): the table scan finds out for itself.
        table = sqlite3_errcode(db) != SQLITE_OK && sqlite3_errcode(db) != SQLITE_DONE;
    }
    sqlite3_finalize(s);
    return table;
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
        // Nothing of ours is longer; a huge value is skipped, not read into memory.
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 16);
        sqlite3_stmt* statement = nullptr;
        // Only a real table is read: a view of that name would run the file's own query.
        if (!isTable(db)) {
            sqlite3_close(db);
            return SQLITE_OK;
        }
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
    const bool damage = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    if (reader.rows().empty() && primary != SQLITE_OK && !damage) {
        // A WAL file in a folder we may not write, or on a full disk: SQLite must create
        // the -shm to read it, unless told the file cannot change. Nobody can be writing
        // it (we could not), so that holds; only a leftover -wal goes unread, and the
        // file stays as it is.
        readInto(reader, fileUri(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    reader.warnRejected(file);
    return std::move(reader.rows());
}

}  // namespace eng::detail
