#pragma once
// The persistent key-value preference store: one 32-bit integer per key.
//
// Reads come from an in-memory copy and cost no I/O. Every write goes through to the
// backend before it returns (for the SQLite store: durable on disk) unless the backend
// cannot take it right now (a full disk, another process holding the lock, a read-only
// file): then the write is kept in memory as the truth for this run, queued, and retried
// in order (at the next write, at poll() once it is due, at flush(), on close), and the
// log says once why progress is not being saved. A write is never reported as done
// before it is stored.
//
// A value that depends on the stored one (coins, the best score, a purchase) is written
// with update(): the function runs inside one write transaction and reads the values as
// they are in the file at that moment, so another process writing the same folder (a
// second copy of the game, `hooprush prefs set`) never loses its update or ours:
//
//   prefs.update([price](eng::PrefTxn& txn) {
//       const int coins = txn.getInt("Coin");
//       if (coins < price) return txn.abort();       // nothing is written
//       txn.setInt("Coin", coins - price);
//       txn.setInt("Ball_7", 1);                      // both or neither
//   });
//
// The function may run more than once (on the copy in memory when the write has to
// wait, then again for each retry, after update() has returned); it must read and write
// only through the txn, and own what it captures (by value, or shared): nothing from
// the caller's stack by reference.
//
// Several blind writes that must land together can also go in a Batch (each setInt in
// it is staged; commit() writes them as one transaction):
//
//   eng::PrefStore::Batch batch(prefs);
//   prefs.setInt("Audio", 0);
//   prefs.setInt("Music", 0);
//   batch.commit();          // both or neither; a batch left uncommitted rolls back
//
// poll() belongs once in each frame: it notices commits made by other processes (a cheap
// version check) and retries queued writes when due, never waiting for a lock.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

// Hash for string-keyed maps that are looked up by string_view without allocating.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

using PrefMap = std::unordered_map<std::string, int, StringHash, std::equal_to<>>;

class PrefStore;

// One read-modify-write, handed to the function given to PrefStore::update.
class PrefTxn {
public:
    // The value as stored right now (inside the transaction), or as this update has
    // already set it.
    int getInt(std::string_view key, int defaultValue = 0);
    bool hasKey(std::string_view key);
    void setInt(std::string_view key, int value);
    // Removes every key (only the `prefs reset` command does this).
    void removeAll();
    // Gives up: nothing this function set is written.
    void abort() { aborted_ = true; }
    bool aborted() const { return aborted_; }

private:
    friend class PrefStore;
    struct Write {
        std::string key;
        int value;
    };
    // Reads fall through this update's own writes to the view it runs on.
    using Reader = std::optional<int> (*)(PrefStore& store, std::string_view key);
    PrefTxn(PrefStore& store, Reader reader) : store_(store), reader_(reader) {}
    std::optional<int> read(std::string_view key);

    PrefStore& store_;
    Reader reader_;
    std::vector<Write> writes_;
    bool cleared_ = false;
    bool aborted_ = false;
};

// What became of a write.
enum class PrefWrite {
    Stored,   // in the backend (on disk for the SQLite store)
    Pending,  // kept in memory for this run and queued; not stored yet
    Aborted,  // the update function called abort(); nothing changed
};

// Why writes are not reaching the backend.
enum class PrefProblem { None, DiskFull, Locked, ReadOnly, TooLarge, IoError, Other };
const char* describe(PrefProblem problem);

class PrefStore {
public:
    using UpdateFn = std::function<void(PrefTxn&)>;

    virtual ~PrefStore() = default;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;
    bool hasKey(std::string_view key) const;
    // True when stored; false when it is pending (kept for this run, retried). Inside a
    // Batch the write is only staged and this returns true; the commit tells.
    bool setInt(std::string_view key, int value);
    // One read-modify-write transaction (see the top of this file).
    PrefWrite update(UpdateFn fn);
    // Removes every key (the `prefs reset` command); false when not stored.
    bool deleteAll();
    // Every key and value, sorted by key.
    std::vector<std::pair<std::string, int>> entries() const;

    // Once a frame: takes in other processes' commits and retries queued writes when
    // due. Never waits for a lock.
    void poll();
    // Tries the queued writes now (a scene change, exit). True when none is left.
    bool flush();
    size_t pendingWrites() const { return pending_.size(); }
    // Forgets the queued writes and shows the stored values again: for a command that
    // has already told its user the change was not saved.
    void dropPending();
    // Why the last attempt to store failed; None while everything is stored.
    PrefProblem problem() const { return problem_; }

    // How long a write waits for another process's lock before it is queued (short in
    // the game so a frame never stalls; longer for a command run from a shell).
    virtual void setLockWait(std::chrono::milliseconds) {}
    // Least time between two automatic retries of queued writes (at the next write or
    // poll); flush() always tries.
    void setRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }

    // True when values survive a restart (false for the in-memory fallback).
    virtual bool persistent() const = 0;
    // Where the values live, for messages: a file path or "memory".
    virtual std::string location() const = 0;

    class Batch {
    public:
        explicit Batch(PrefStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Writes everything staged since the batch began as one transaction. False when
        // it is not stored (then it is pending like any other write) or when an inner
        // batch was dropped (then none of it is kept).
        bool commit();

    private:
        PrefStore& store_;
        bool done_ = false;
    };

protected:
    PrefStore() = default;
    // Loads the copy from the backend (called by the concrete store once it is open).
    void setLoaded(std::vector<std::pair<std::string, int>> values);
    // The last values known to be stored (what an in-memory backend reads).
    const PrefMap& storedValues() const { return stored_; }
    // Called by the backend when an operation failed: remembers why, and says so in the
    // log once for each new reason.
    void writeFailed(PrefProblem problem, std::string_view detail);
    // The same, when the reason was already said (at start-up): no log line.
    void noteProblem(PrefProblem problem, std::string_view detail);

    // Backend operations, each returning false on failure after calling writeFailed.
    // Begin takes the write lock (waiting at most the lock wait); inside it, read()
    // gives the stored value (false when it could not be read) and storeChanged()
    // whether another process committed since the last look (then the base reloads
    // everything with storeLoadAll()).
    virtual bool storeBegin() = 0;
    // The default reads storedValues(), as a backend in memory does.
    virtual bool storeRead(std::string_view key, std::optional<int>& value);
    virtual bool storeValue(std::string_view key, int value) = 0;
    virtual bool storeClear() = 0;
    virtual bool storeCommit() = 0;
    virtual void storeRollback() = 0;
    // Outside a transaction: whether another process committed since the last call.
    virtual bool storeChanged() { return false; }
    virtual std::optional<std::vector<std::pair<std::string, int>>> storeLoadAll() {
        return std::nullopt;
    }

private:
    friend class PrefTxn;
    using Clock = std::chrono::steady_clock;

    PrefWrite submit(UpdateFn fn, bool inCopyAlready);
    bool tryStore(bool force);
    bool runPending();
    // Runs fn on the copy in memory; false when it aborted.
    bool applyToCopy(const UpdateFn& fn, bool remember);
    void reloadFromBackend();
    // The two views a PrefTxn reads through: the copy, and the file inside a transaction.
    static std::optional<int> readCopy(PrefStore& store, std::string_view key);
    static std::optional<int> readStored(PrefStore& store, std::string_view key);
    void succeeded();
    void endBatch(bool commit, bool& ok);

    PrefMap stored_;  // as last stored or loaded
    PrefMap values_;  // stored_ with the pending writes applied: what the game sees
    std::deque<UpdateFn> pending_;
    // While queued writes are being stored: each key read or written so far (absent
    // keys as nullopt), whether it was written, and whether everything was removed.
    struct Seen {
        std::optional<int> value;
        bool written = false;
    };
    std::unordered_map<std::string, Seen, StringHash, std::equal_to<>> flushView_;
    std::vector<std::string> flushOrder_;
    bool flushCleared_ = false;
    bool flushReadFailed_ = false;
    bool lastAborted_ = false;

    PrefProblem problem_ = PrefProblem::None;
    std::string problemDetail_;
    Clock::time_point lastAttempt_{};
    std::chrono::milliseconds retryInterval_{1000};

    // While a batch is open: its staged updates and the values its keys had before it
    // began (absent keys as "not present"), so a dropped batch can restore the copy.
    struct Saved {
        std::string key;
        bool present;
        int value;
    };
    std::vector<Saved> batchSaved_;
    std::vector<UpdateFn> batchOps_;
    int batchDepth_ = 0;
    bool batchFailed_ = false;
};

// Keeps values for this run only: tests, and the fallback when no file can be written.
class MemoryPrefStore final : public PrefStore {
public:
    MemoryPrefStore() = default;
    bool persistent() const override { return false; }
    std::string location() const override { return "memory"; }

protected:
    bool storeBegin() override { return true; }
    bool storeValue(std::string_view, int) override { return true; }
    bool storeClear() override { return true; }
    bool storeCommit() override { return true; }
    void storeRollback() override {}
};

}  // namespace eng
