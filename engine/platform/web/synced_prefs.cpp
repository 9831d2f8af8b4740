/*
 * Forwards writes to the inner store and calls onWrite_ after those that succeed. An open batch on
 * the inner store holds the notice back until its commit.
 */
#include "engine/platform/web/synced_prefs.hpp"

#include <utility>

namespace eng::web {

SyncedPrefStore::SyncedPrefStore(std::unique_ptr<PrefStore> inner, std::function<void()> onWrite)
    : inner_(std::move(inner)), onWrite_(std::move(onWrite)) {
    setLoaded(inner_->entries());
}

bool SyncedPrefStore::storeValue(std::string_view key, int value) {
    if (!inner_->setInt(key, value)) return false;
    // An empty std::function throws when called, hence the test.
    if (!batch_ && onWrite_) onWrite_();
    return true;
}

bool SyncedPrefStore::storeClear() {
    if (!inner_->deleteAll()) return false;
    if (onWrite_) onWrite_();
    return true;
}

bool SyncedPrefStore::storeBegin() {
    batch_.emplace(*inner_);
    return true;
}

bool SyncedPrefStore::storeCommit() {
    if (!batch_) return false;
    const bool ok = batch_->commit();
    // Ended before the notice, so the callback runs with no batch open.
    batch_.reset();
    if (ok && onWrite_) onWrite_();
    return ok;
}

void SyncedPrefStore::storeRollback() {
    batch_.reset();  // an uncommitted batch rolls the inner store back
}

}  // namespace eng::web
