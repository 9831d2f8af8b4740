#pragma once
// Reading stored rows back into values, shared by the store's load and the salvage of a
// damaged file. Internal to engine/io.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng::detail {

using PrefRows = std::vector<std::pair<std::string, int>>;

// A row whose value is not a 32-bit integer cannot have come from setInt: it reads as 0
// (the key is present), as any value that does not convert does; a row whose key is not
// text is skipped. The whole load earns one warning instead of one per row.
class PrefRowReader {
public:
    // Takes the current row of `statement`: the key in column keyColumn, the value next.
    void take(sqlite3_stmt* statement, int keyColumn);
    PrefRows& rows() { return rows_; }
    int rejected() const { return rejected_; }
    // The one warning, when any row was ignored.
    void warnRejected(const std::filesystem::path& file) const;

private:
    PrefRows rows_;
    int rejected_ = 0;
    std::string firstRejectedKey_;
};

// The rows of a damaged file that can still be read, in rowid order. Opens it read-only
// and never checkpoints, so the file and its -wal are left exactly as they were.
PrefRows salvagePrefRows(const std::filesystem::path& file);

}  // namespace eng::detail
