#pragma once
// The persistent key-value preference store: one 32-bit integer per key.
//
// Reads come from an in-memory copy and cost no I/O; every write goes through to the
// backend before setInt returns (for the SQLite store: durable on disk). Several writes
// that must land together (a purchase takes coins and gives a ball) go in a Batch:
//
//   eng::PrefStore::Batch batch(prefs);
//   prefs.setInt("Coin", coins - price);
//   prefs.setInt("Ball_7", 1);
//   batch.commit();          // both or neither; a batch left uncommitted rolls back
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

class PrefStore {
public:
    virtual ~PrefStore() = default;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;
    bool hasKey(std::string_view key) const;
    // Returns false (and logs) when the backend could not store it; the value is still
    // kept for this run so play goes on.
    bool setInt(std::string_view key, int value);
    // Removes every key (the `prefs reset` command); false when the backend failed.
    bool deleteAll();
    // Every key and value, sorted by key.
    std::vector<std::pair<std::string, int>> entries() const;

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
        // Makes every write since the batch began durable at once. False when the
        // backend failed: then none of them is kept.
        bool commit();

    private:
        PrefStore& store_;
        bool done_ = false;
    };

protected:
    PrefStore() = default;
    // Loads the copy from the backend (called by the concrete store once it is open).
    void setLoaded(std::vector<std::pair<std::string, int>> values);

    // Backend operations. Each returns false on failure (after logging why).
    virtual bool storeValue(std::string_view key, int value) = 0;
    virtual bool storeClear() = 0;
    virtual bool storeBegin() = 0;
    virtual bool storeCommit() = 0;
    virtual void storeRollback() = 0;

private:
    void endBatch(bool commit, bool& ok);

    std::unordered_map<std::string, int, StringHash, std::equal_to<>> values_;
    // While a batch is open: the values its keys had before it began (absent keys as
    // "not present"), so a rollback can restore the copy.
    struct Saved {
        std::string key;
        bool present;
        int value;
    };
    std::vector<Saved> batchSaved_;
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
    bool storeValue(std::string_view, int) override { return true; }
    bool storeClear() override { return true; }
    bool storeBegin() override { return true; }
    bool storeCommit() override { return true; }
    void storeRollback() override {}
};

}  // namespace eng
