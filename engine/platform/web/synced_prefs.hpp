#pragma once
// A preference store that tells someone after every write it acknowledged: the browser
// build keeps the SQLite file in an in-memory file system mirrored to IndexedDB, and the
// mirror must be brought up to date (FS.syncfs) each time a value is committed.
//
//   auto prefs = std::make_unique<SyncedPrefStore>(openPrefStore("/data"), [] { syncNow(); });
//
// `onWrite` runs once after each setInt that the inner store took (outside a batch), once
// after a committed batch, and once after deleteAll; never for a failed write or a rolled
// back batch. Plain C++: the tests run it on the desktop.
#include <functional>
#include <memory>
#include <optional>

#include "engine/io/prefs.hpp"

namespace eng::web {

class SyncedPrefStore final : public PrefStore {
public:
    SyncedPrefStore(std::unique_ptr<PrefStore> inner, std::function<void()> onWrite);

    bool persistent() const override { return inner_->persistent(); }
    std::string location() const override { return inner_->location(); }

protected:
    bool storeValue(std::string_view key, int value) override;
    bool storeClear() override;
    bool storeBegin() override;
    bool storeCommit() override;
    void storeRollback() override;

private:
    std::unique_ptr<PrefStore> inner_;
    std::function<void()> onWrite_;
    std::optional<PrefStore::Batch> batch_;
};

}  // namespace eng::web
