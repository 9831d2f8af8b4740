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
    bool valid = keyIsText && sqlite3_column_type(statement, valueColumn) == SQLITE_INTEGER;
    sqlite3_int64 value = valid ? sqlite3_column_int64(statement, valueColumn) : 0;
    valid = valid && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max();
    if (valid) {
        rows_.emplace_back(std::move(key), static_cast<int>(value));
        return;
    }
    if (rejected_++ == 0) firstRejectedKey_ = keyIsText ? key : "(not text)";
}

void PrefRowReader::warnRejected(const std::filesystem::path& file) const {
    if (rejected_ == 0) return;
    log::warningf(
        "preferences: ignored %d stored value(s) in '%s' that are not 32-bit integers "
        "(first: key '%s'); those keys read as unset",
        rejected_, file.c_str(), firstRejectedKey_.c_str());
}

}  // namespace eng::detail
