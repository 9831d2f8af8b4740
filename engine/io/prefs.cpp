/*
 * Runs preference updates as functions over a transaction and keeps the copy in memory in step
 * with the backend. An update is queued, then runPending() replays the whole queue inside one
 * backend transaction, gathering results in flushView_ before writing them out. Only after the
 * commit do they reach stored_, from which values_ is rebuilt. When storing fails the queue stays,
 * and applyToCopy() runs the same function on values_ so that reads still show the change. A batch
 * holds its functions back, already applied to values_, until the outermost commit submits them as
 * one function.
 */
#include "engine/io/prefs.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace eng {

const char* describe(PrefProblem problem) {
    switch (problem) {
        case PrefProblem::None:
            return "no problem";
        case PrefProblem::DiskFull:
            return "the disk is full";
        case PrefProblem::Locked:
            return "another process holds the save file locked";
        case PrefProblem::ReadOnly:
            return "the save file cannot be written (read-only)";
        case PrefProblem::TooLarge:
            return "the file size limit of this process is reached";
        case PrefProblem::IoError:
            return "the disk reported an I/O error";
        case PrefProblem::Other:
            return "the save file refused the write";
    }
    return "?";
}

// ---------------------------------------------------------------- PrefTxn

std::optional<int> PrefTxn::read(std::string_view key) {
    // setInt() keeps one entry per key and removeAll() empties the list, so a hit here is this
    // update's current value, even after a clear.
    for (auto it = writes_.rbegin(); it != writes_.rend(); ++it)
        if (it->key == key) return it->value;
    if (cleared_) return std::nullopt;
    return reader_(store_, key);
}

int PrefTxn::getInt(std::string_view key, int defaultValue) {
    return read(key).value_or(defaultValue);
}

bool PrefTxn::hasKey(std::string_view key) {
    return read(key).has_value();
}

void PrefTxn::setInt(std::string_view key, int value) {
    // Overwriting in place keeps the key at its first position, which later decides the order in
    // which new rows are written.
    for (Write& w : writes_)
        if (w.key == key) {
            w.value = value;
            return;
        }
    writes_.push_back({std::string(key), value});
}

void PrefTxn::removeAll() {
    // Writes made before the clear are dropped and later ones are kept: set A, removeAll(), set B
    // leaves only B.
    writes_.clear();
    cleared_ = true;
}

// ---------------------------------------------------------------- reads

int PrefStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PrefStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::vector<std::pair<std::string, int>> PrefStore::entries() const {
    std::vector<std::pair<std::string, int>> out(values_.begin(), values_.end());
    std::sort(out.begin(), out.end());
    return out;
}

void PrefStore::setLoaded(std::vector<std::pair<std::string, int>> values) {
    stored_.clear();
    for (auto& [k, v] : values)
        stored_[std::move(k)] = v;
    values_ = stored_;
    // The queued functions run again on the fresh values, in order, so a queued "add 5" gives 25
    // if another process has raised the stored value to 20.
    for (const UpdateFn& fn : pending_)
        applyToCopy(fn, false);
}

std::optional<int> PrefStore::readCopy(PrefStore& store, std::string_view key) {
    auto it = store.values_.find(key);
    if (it == store.values_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> PrefStore::readStored(PrefStore& store, std::string_view key) {
    auto seen = store.flushView_.find(key);
    if (seen != store.flushView_.end()) return seen->second.value;
    if (store.flushCleared_) return std::nullopt;
    std::optional<int> value;
    if (!store.storeRead(key, value)) {
        // The transaction is given up; what the function computes from here is unused.
        store.flushReadFailed_ = true;
        return std::nullopt;
    }
    // An absent key is remembered too, as nullopt. written stays false, so a key that was only
    // read is never sent to storeValue().
    store.flushView_.emplace(std::string(key), Seen{value, false});
    return value;
}

// ---------------------------------------------------------------- writes

bool PrefStore::setInt(std::string_view key, int value) {
    // The key is copied into the function because a queued write can run long after the caller's
    // string_view has expired.
    const PrefWrite result =
        update([key = std::string(key), value](PrefTxn& txn) { txn.setInt(key, value); });
    return result == PrefWrite::Stored || batchDepth_ > 0;
}

bool PrefStore::deleteAll() {
    const PrefWrite result = update([](PrefTxn& txn) { txn.removeAll(); });
    return result == PrefWrite::Stored || batchDepth_ > 0;
}

PrefWrite PrefStore::update(UpdateFn fn) {
    if (batchDepth_ > 0) {
        // Staged: shown at once, written with the batch.
        if (!applyToCopy(fn, true)) return PrefWrite::Aborted;
        batchOps_.push_back(std::move(fn));
        return PrefWrite::Pending;
    }
    return submit(std::move(fn), false);
}

PrefWrite PrefStore::submit(UpdateFn fn, bool inCopyAlready) {
    pending_.push_back(std::move(fn));
    // The new function is last in the queue, so after a successful run lastAborted_ tells of this
    // one and not of older writes stored along with it.
    if (tryStore(false)) return lastAborted_ ? PrefWrite::Aborted : PrefWrite::Stored;
    if (!inCopyAlready && !applyToCopy(pending_.back(), false)) {
        // It gives up on what this run knows; it would most likely give up later too.
        pending_.pop_back();
        return PrefWrite::Aborted;
    }
    return PrefWrite::Pending;
}

bool PrefStore::applyToCopy(const UpdateFn& fn, bool remember) {
    // Changes collect in the transaction first, so an abort leaves values_ untouched.
    PrefTxn txn(*this, &PrefStore::readCopy);
    fn(txn);
    if (txn.aborted_) return false;
    auto save = [&](const std::string& key) {
        if (!remember) return;
        // Only the value from before the batch counts. If a key holds 5 and the batch sets 7, then
        // 9, the saved value must stay 5 for a rollback.
        const bool seen = std::any_of(batchSaved_.begin(), batchSaved_.end(),
                                      [&](const Saved& s) { return s.key == key; });
        if (seen) return;
        auto it = values_.find(key);
        batchSaved_.push_back({key, it != values_.end(), it != values_.end() ? it->second : 0});
    };
    if (txn.cleared_) {
        for (const auto& [key, value] : values_)
            save(key);
        values_.clear();
    }
    for (const PrefTxn::Write& w : txn.writes_) {
        save(w.key);
        values_[w.key] = w.value;
    }
    return true;
}

bool PrefStore::tryStore(bool force) {
    if (pending_.empty()) return true;
    const Clock::time_point now = Clock::now();
    // While the backend keeps failing, a write does not retry everything each time.
    if (!force && problem_ != PrefProblem::None && now - lastAttempt_ < retryInterval_)
        return false;
    lastAttempt_ = now;
    return runPending();
}

bool PrefStore::runPending() {
    lastAborted_ = false;
    if (!storeBegin()) return false;
    // Inside the write lock: if another process committed since we last looked, start
    // from what it wrote.
    if (storeChanged()) {
        if (auto rows = storeLoadAll()) {
            stored_.clear();
            for (auto& [k, v] : *rows)
                stored_[std::move(k)] = v;
        }
    }
    flushView_.clear();
    flushOrder_.clear();
    flushCleared_ = false;
    flushReadFailed_ = false;
    // Each function sees the results of those before it. With 10 stored, two queued "add 5"
    // updates read 10 and 15, and the backend gets a single write of 20.
    for (const UpdateFn& fn : pending_) {
        PrefTxn txn(*this, &PrefStore::readStored);
        fn(txn);
        if (flushReadFailed_) break;
        lastAborted_ = txn.aborted_;
        // An aborted function adds nothing but does not stop the others; it leaves the queue with
        // them once the commit succeeds.
        if (txn.aborted_) continue;
        if (txn.cleared_) {
            flushView_.clear();
            flushOrder_.clear();
            flushCleared_ = true;
        }
        for (PrefTxn::Write& w : txn.writes_) {
            Seen& seen = flushView_[w.key];
            if (!seen.written) flushOrder_.push_back(w.key);
            seen = Seen{w.value, true};
        }
    }
    // The clear must go before the values, or it would wipe those set after removeAll().
    bool ok = !flushReadFailed_ && (!flushCleared_ || storeClear());
    // In the order they were first written: new rows get their ids in that order.
    for (size_t i = 0; ok && i < flushOrder_.size(); ++i) {
        const Seen& seen = flushView_.find(flushOrder_[i])->second;
        if (seen.written) ok = storeValue(flushOrder_[i], *seen.value);
    }
    flushOrder_.clear();
    if (ok) ok = storeCommit();
    if (!ok) {
        // pending_, and values_ with it, are left alone here, so the same functions can run again
        // at the next attempt.
        storeRollback();
        flushView_.clear();
        return false;
    }
    if (flushCleared_) stored_.clear();
    // Keys that were only read are folded in as well, which brings stored_ up to date with what
    // the transaction saw.
    for (auto& [key, seen] : flushView_) {
        if (seen.value)
            stored_[key] = *seen.value;
        else
            stored_.erase(key);
    }
    flushView_.clear();
    pending_.clear();
    values_ = stored_;
    succeeded();
    return true;
}

void PrefStore::reloadFromBackend() {
    auto rows = storeLoadAll();
    if (!rows) return;
    setLoaded(std::move(*rows));
}

void PrefStore::poll() {
    // A store or reload now would rebuild values_ without the staged writes of the open batch.
    if (batchDepth_ > 0) return;
    // A successful run has already checked for other processes' commits under the lock, so no
    // second check is needed.
    if (!pending_.empty() && tryStore(false)) return;
    if (storeChanged()) reloadFromBackend();
}

void PrefStore::dropPending() {
    pending_.clear();
    values_ = stored_;
}

bool PrefStore::flush() {
    if (batchDepth_ > 0) return false;
    return tryStore(true);
}

void PrefStore::writeFailed(PrefProblem problem, std::string_view detail) {
    // Only a change of reason is logged, so repeated retries against the same full disk stay
    // quiet.
    if (problem != problem_)
        log::errorf(
            "preferences: progress is not being saved to '%s': %s (%.*s); it is kept for "
            "this run and saved as soon as the file takes it",
            location().c_str(), describe(problem), static_cast<int>(detail.size()), detail.data());
    problem_ = problem;
    problemDetail_ = std::string(detail);
}

void PrefStore::noteProblem(PrefProblem problem, std::string_view detail) {
    problem_ = problem;
    problemDetail_ = std::string(detail);
}

void PrefStore::succeeded() {
    if (problem_ == PrefProblem::None) return;
    log::infof("preferences: saving to '%s' again; every change so far is stored",
               location().c_str());
    problem_ = PrefProblem::None;
    problemDetail_.clear();
}

// ---------------------------------------------------------------- Batch

PrefStore::Batch::Batch(PrefStore& store) : store_(store) {
    // Inner batches share the outermost one's lists, so only the first level resets them.
    if (store_.batchDepth_++ == 0) {
        store_.batchSaved_.clear();
        store_.batchOps_.clear();
        store_.batchFailed_ = false;
    }
}

PrefStore::Batch::~Batch() {
    if (!done_) {
        bool ok = false;
        store_.endBatch(false, ok);
    }
}

bool PrefStore::Batch::commit() {
    if (done_) return false;
    // Set before endBatch() so that the destructor does not lower batchDepth_ a second time.
    done_ = true;
    bool ok = true;
    store_.endBatch(true, ok);
    return ok;
}

void PrefStore::endBatch(bool commit, bool& ok) {
    if (commit && batchFailed_) commit = false;
    if (--batchDepth_ > 0) {
        // An inner batch: only the outermost one decides. A dropped inner batch spoils
        // the whole of it.
        if (!commit) batchFailed_ = true;
        ok = commit;
        return;
    }
    std::vector<UpdateFn> ops = std::move(batchOps_);
    batchOps_.clear();
    if (commit) {
        batchSaved_.clear();
        // All staged functions share one transaction, so one that aborts on the stored values
        // gives up the whole batch. An empty batch counts as stored.
        ok = ops.empty() || submit(
                                [ops = std::move(ops)](PrefTxn& txn) {
                                    for (const UpdateFn& op : ops)
                                        op(txn);
                                },
                                true) == PrefWrite::Stored;
    } else {
        // Keys the batch created are erased and the others get their old values back, including
        // those removed by a staged removeAll().
        for (const Saved& s : batchSaved_) {
            if (s.present)
                values_[s.key] = s.value;
            else
                values_.erase(s.key);
        }
        batchSaved_.clear();
        ok = false;
    }
    batchFailed_ = false;
}

bool PrefStore::storeRead(std::string_view key, std::optional<int>& value) {
    auto it = storedValues().find(key);
    value = it == storedValues().end() ? std::nullopt : std::optional<int>(it->second);
    // True means the read itself worked; an absent key is reported through value as nullopt.
    return true;
}

}  // namespace eng
