/*
 * Keeps the last stat result of each file and compares it with a fresh one; the constructor's own
 * call to changed() sets the baseline.
 */
#include "engine/platform/web/file_watch.hpp"

#include <utility>

#include <sys/stat.h>

namespace eng::web {

FileWatch::FileWatch(std::vector<std::filesystem::path> files) : files_(std::move(files)) {
    seen_.resize(files_.size());
    changed();
}

FileWatch::Seen FileWatch::look(const std::filesystem::path& file) {
    Seen now;
    struct stat st {};
    // A failed stat leaves the defaults, so a file that stays missing counts as unchanged.
    if (::stat(file.c_str(), &st) == 0) {
        now.exists = true;
        now.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                      static_cast<std::int64_t>(st.st_mtim.tv_nsec);
        now.size = static_cast<std::int64_t>(st.st_size);
        now.inode = static_cast<std::uint64_t>(st.st_ino);
    }
    return now;
}

bool FileWatch::changed() {
    bool differs = false;
    for (size_t i = 0; i < files_.size(); ++i) {
        const Seen now = look(files_[i]);
        // No early exit: the remaining files need their baseline refreshed too, or one change
        // would be reported twice.
        if (!(now == seen_[i])) differs = true;
        seen_[i] = now;
    }
    return differs;
}

}  // namespace eng::web
