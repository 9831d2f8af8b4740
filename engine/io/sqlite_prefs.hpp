#pragma once
// The preference store on disk: one SQLite file, <dataDir>/prefs.sqlite3.
//
// The file holds a single table, prefs(key TEXT PRIMARY KEY, value INTEGER), in WAL mode
// with synchronous=FULL, so every write (a setInt, an update, a Batch) is one
// BEGIN IMMEDIATE transaction and is on disk when it reports Stored. A phone can lose
// power or kill the game at any moment; the last committed values must still be there
// afterwards. Several processes may share the file: a write waits at most
// kFrameLockWait for another's lock (then it is queued, see prefs.hpp), and
// PRAGMA data_version tells poll() when another process has committed.
//
// Rows we cannot have written (a value that is not a 32-bit integer, a key that is not
// text) read as absent, with one warning per load; they stay in the file until the key
// is written again or the store is reset.
//
// Start-up goes through openPrefStore, which never fails: a damaged file is set aside
// (renamed, never deleted) after its readable values are copied into a fresh one, and a
// folder where nothing can be written gives an in-memory store so play goes on unsaved.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/prefs.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

inline constexpr std::string_view kPrefsFileName = "prefs.sqlite3";
// The one table, exactly as SQLite keeps its definition.
inline constexpr const char* kCreatePrefsTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

class SqlitePrefStore final : public PrefStore {
public:
    enum class OpenStatus {
        Ok,
        Damaged,   // not a database, fails integrity_check, or not our table layout
        Unusable,  // cannot be opened for writing (permissions, I/O error, locked)
    };
    struct OpenResult {
        OpenStatus status = OpenStatus::Unusable;
        std::unique_ptr<SqlitePrefStore> store;    // set only when status is Ok
        std::string reason;                        // why not, for the log line
        PrefProblem problem = PrefProblem::Other;  // for Unusable: what kind of trouble
    };
    // Opens or creates the file. Logs nothing about damage or failure (the caller decides
    // what to do and says it once); warns about rows it had to ignore.
    static OpenResult open(const std::filesystem::path& file);

    // A store for a file that cannot be written now (full disk, read-only, locked at
    // start-up): it shows `rows` (what could be read), keeps every write for this run,
    // and each retry tries to open the file again; once it opens, the writes land.
    static std::unique_ptr<SqlitePrefStore> waiting(const std::filesystem::path& file,
                                                    std::vector<std::pair<std::string, int>> rows,
                                                    PrefProblem problem, std::string_view reason);

    ~SqlitePrefStore() override;

    // False while waiting for the file to become writable.
    bool persistent() const override { return db_ != nullptr; }
    std::string location() const override { return file_.string(); }
    void setLockWait(std::chrono::milliseconds wait) override;

    // How long a write waits for the lock of another process in the game: a few
    // milliseconds, well inside a frame.
    static constexpr std::chrono::milliseconds kFrameLockWait{4};

protected:
    bool storeBegin() override;
    bool storeRead(std::string_view key, std::optional<int>& value) override;
    bool storeValue(std::string_view key, int value) override;
    bool storeClear() override;
    bool storeCommit() override;
    void storeRollback() override;
    bool storeChanged() override;
    std::optional<std::vector<std::pair<std::string, int>>> storeLoadAll() override;

private:
    struct Statements {
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* clear = nullptr;
        sqlite3_stmt* begin = nullptr;
        sqlite3_stmt* commit = nullptr;
        sqlite3_stmt* rollback = nullptr;
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* selectAll = nullptr;
        sqlite3_stmt* dataVersion = nullptr;
    };
    explicit SqlitePrefStore(std::filesystem::path file) : file_(std::move(file)) {}
    // The steps of open() that fill the members; a partly opened store cleans up in its
    // destructor like a full one.
    bool connect(OpenResult& result);
    // For a waiting store: opens the file now, taking over the connection.
    bool reconnect();
    bool prepareStatements(OpenResult& result);
    // Steps and resets; on failure tells the base why (the log line is said once there).
    bool run(sqlite3_stmt* statement, const char* what);
    void failed(int rc, const char* what);
    // PRAGMA data_version: changes when another connection commits.
    bool readDataVersion(long long& version);

    sqlite3* db_ = nullptr;
    Statements stmt_;
    std::filesystem::path file_;
    // Between storeBegin and the commit or rollback. If the transaction is not actually
    // open then (SQLite rolled it back after an I/O error), a write would autocommit on
    // its own and break "both or neither", so it is refused.
    bool inTxn_ = false;
    long long dataVersion_ = -1;
    int lockWaitMs_ = static_cast<int>(kFrameLockWait.count());
};

// The store the game plays with: <dataDir>/prefs.sqlite3, creating the folder if needed.
// Never throws. A damaged file is repaired so that a kill at any moment leaves either the
// damaged file or the complete fresh one in place, never an empty store: its readable
// values go into prefs.sqlite3.building, which is committed, synced and renamed to
// prefs.sqlite3.ready; only then is the damaged file kept aside as
// prefs.sqlite3.corrupt-<YYYYMMDD-HHMMSS> (local time; a hard link, its -wal/-shm files
// renamed with it, keeping their suffixes) and the ready file renamed into its place,
// the folder synced after each step. A start that finds a .ready file finishes that
// repair first. When nothing can be written the result is a MemoryPrefStore. Either case
// writes one error line saying what happened.
std::unique_ptr<PrefStore> openPrefStore(const std::filesystem::path& dataDir);

// The saved values as they are, for a command that only looks (`prefs list`): never
// repairs, converts or otherwise writes the store, and never creates the folder. A
// damaged file shows what can still be read, with a warning; every write to the
// result fails as read-only.
std::unique_ptr<PrefStore> openPrefStoreToRead(const std::filesystem::path& dataDir);

// $XDG_DATA_HOME/hoop-rush, else $HOME/.local/share/hoop-rush, else ./hoop-rush-data.
// Empty or relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
std::filesystem::path defaultDataDir();

}  // namespace eng
