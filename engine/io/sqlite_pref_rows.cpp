#include "engine/io/sqlite_pref_rows.hpp"

#include <limits>

#include <sqlite3.h>

#include "engine/core/log.hpp"

namespace eng::detail {

void PrefRowReader::take(sqlite3_stmt* statement, int keyColumn) {
    const int valueColumn = keyColumn + 1;
    const bool keyIsText = sqlite3_column_type(statement, keyColumn) == SQLITE_TEXT;
    std::string key;
    if (keyIsText) {
        const auto* text = sqlite3_column_text(statement, keyColumn);
        key.assign(reinterpret_cast<const char*>(text),
                   static_cast<size_t>(sqlite3_column_bytes(statement, keyColumn)));
    }
    if (!keyIsText) {
        // No setInt could have written it, and no getInt can ask for it.
        if (rejected_++ == 0) firstRejectedKey_ = "(not text)";
        return;
    }
    // A value that does not convert to a 32-bit integer (text, a real, a blob, a wider
    // number) reads as 0: the key is there, so nothing takes it for unset and writes a
    // default over it (a switched-off sound stays off).
    const bool converts = sqlite3_column_type(statement, valueColumn) == SQLITE_INTEGER;
    const sqlite3_int64 value = converts ? sqlite3_column_int64(statement, valueColumn) : 0;
    const bool fits =
        value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    if (!converts || !fits) {
        if (rejected_++ == 0) firstRejectedKey_ = key;
        rows_.emplace_back(std::move(key), 0);
        return;
    }
    rows_.emplace_back(std::move(key), static_cast<int>(value));
}

void PrefRowReader::warnRejected(const std::filesystem::path& file) const {
    if (rejected_ == 0) return;
    log::warningf(
        "preferences: %d stored value(s) in '%s' are not 32-bit integers "
        "(first: key '%s'); they read as 0",
        rejected_, file.c_str(), firstRejectedKey_.c_str());
}

}  // namespace eng::detail
