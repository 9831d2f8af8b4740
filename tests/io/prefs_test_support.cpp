/*
 * Gives the store tests throwaway folders, raw byte access to files, and SQL run through a
 * connection that each call opens and closes itself. A failed open or statement, and a failed
 * write, are mostly recorded with ADD_FAILURE, which marks the running test as failed but lets it
 * go on, so callers still get a return value. A folder that cannot be made throws instead, because
 * a test has nowhere to work without it.
 */
#include "tests/io/prefs_test_support.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

namespace hr::test {

namespace fs = std::filesystem;

TempDir::TempDir(const fs::path& base) {
    const fs::path parent = base.empty() ? fs::temp_directory_path() : base;
    std::string pattern = (parent / "hooprush-prefs-XXXXXX").string();
    // mkdtemp writes the final name over the six X's, so it needs a writable buffer, and pattern
    // holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Each folder gets its permissions back while the iterator stands on it, before increment
    // tries to go down into it.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
    // The iterator does not visit the top folder itself, and remove_all cannot unlink its entries
    // while it is read-only.
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
}

fs::path killTestBase() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return {};
}

namespace {

// sqlite3_open_v2 normally hands back a handle even when it fails, so the message is read from it
// and the destructor closes it either way.
struct Db {
    explicit Db(const fs::path& file, int flags = SQLITE_OPEN_READWRITE) {
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
    }
    ~Db() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

}  // namespace

std::optional<long long> rawValue(const fs::path& file, const std::string& key) {
    Db d(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* s = nullptr;
    std::optional<long long> out;
    if (sqlite3_prepare_v2(d.db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot query " << file << ": " << sqlite3_errmsg(d.db);
        return out;
    }
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // With no matching row, out stays nullopt, which callers can tell from a stored 0.
    if (sqlite3_step(s) == SQLITE_ROW) out = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return out;
}

void rawExec(const fs::path& file, const std::string& sql) {
    Db d(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char* message = nullptr;
    if (sqlite3_exec(d.db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        ADD_FAILURE() << "'" << sql << "' failed: " << (message ? message : "?");
    sqlite3_free(message);
}

std::string integrityCheck(const fs::path& file) {
    Db d(file);
    sqlite3_stmt* s = nullptr;
    std::string out = "cannot run integrity_check";
    if (sqlite3_prepare_v2(d.db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
        std::string all;
        int rc;
        // A sound file gives the single row "ok", a bad one a row per problem, joined here. If
        // stepping ends in anything but SQLITE_DONE, the error text replaces them.
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            all += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        out = rc == SQLITE_DONE ? all : sqlite3_errmsg(d.db);
    } else {
        out = sqlite3_errmsg(d.db);
    }
    sqlite3_finalize(s);
    return out;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string, without failing the test.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "cannot write " << file;
}

bool canWriteAnyway(const fs::path& path) {
    // Append mode tries the permission without cutting off what the file holds.
    if (!fs::is_directory(path)) return std::ofstream(path, std::ios::app).good();
    const fs::path probe = path / ".probe";
    if (!std::ofstream(probe).good()) return false;
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

}  // namespace hr::test
