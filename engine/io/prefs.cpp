#include "engine/io/prefs.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace eng {

int PrefStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PrefStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

bool PrefStore::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (batchDepth_ > 0) {
        bool seen = std::any_of(batchSaved_.begin(), batchSaved_.end(),
                                [&](const Saved& s) { return s.key == key; });
        if (!seen)
            batchSaved_.push_back(
                {std::string(key), it != values_.end(), it != values_.end() ? it->second : 0});
    }
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    bool ok = storeValue(key, value);
    if (!ok && batchDepth_ > 0) batchFailed_ = true;
    return ok;
}

bool PrefStore::deleteAll() {
    values_.clear();
    return storeClear();
}

std::vector<std::pair<std::string, int>> PrefStore::entries() const {
    std::vector<std::pair<std::string, int>> out(values_.begin(), values_.end());
    std::sort(out.begin(), out.end());
    return out;
}

void PrefStore::setLoaded(std::vector<std::pair<std::string, int>> values) {
    values_.clear();
    for (auto& [k, v] : values)
        values_[std::move(k)] = v;
}

PrefStore::Batch::Batch(PrefStore& store) : store_(store) {
    if (store_.batchDepth_++ == 0) {
        store_.batchSaved_.clear();
        store_.batchFailed_ = !store_.storeBegin();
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
    done_ = true;
    bool ok = true;
    store_.endBatch(true, ok);
    return ok;
}

void PrefStore::endBatch(bool commit, bool& ok) {
    if (commit && batchFailed_) commit = false;
    if (--batchDepth_ > 0) {
        // An inner batch: only the outermost one decides. A rolled-back inner batch
        // spoils the whole transaction.
        if (!commit) batchFailed_ = true;
        ok = commit;
        return;
    }
    if (commit && storeCommit()) {
        ok = true;
    } else {
        storeRollback();
        for (const Saved& s : batchSaved_) {
            if (s.present)
                values_[s.key] = s.value;
            else
                values_.erase(s.key);
        }
        ok = false;
    }
    batchSaved_.clear();
    batchFailed_ = false;
}

}  // namespace eng
