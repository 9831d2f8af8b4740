#pragma once
// Tells whether any of a few files changed since the last look (modification time, size
// or identity), for the browser build: the saved progress lives in an in-memory file system
// mirrored to IndexedDB, and the page brings the mirror up to date after each frame in
// which the preference store committed a write. Plain C++: the tests run it on the
// desktop.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace eng::web {

class FileWatch {
public:
    explicit FileWatch(std::vector<std::filesystem::path> files);
    // True when a file is not as it was at the last call (or at construction): written,
    // replaced, created or removed.
    bool changed();

private:
    struct Seen {
        bool exists = false;
        std::int64_t mtimeNs = 0;
        std::int64_t size = 0;
        std::uint64_t inode = 0;
        bool operator==(const Seen&) const = default;
    };
    static Seen look(const std::filesystem::path& file);
    std::vector<std::filesystem::path> files_;
    std::vector<Seen> seen_;
};

}  // namespace eng::web
