/*
 * Derives the game's data folders from the path of its executable. runningExecutable() supplies
 * that path, and the two lookups return only folders that exist; failures come back as empty
 * results, not exceptions.
 */
#include "app/install_layout.hpp"

#include <algorithm>
#include <system_error>

#ifndef HR_INSTALLED_DATA_FROM_BIN
#define HR_INSTALLED_DATA_FROM_BIN "../share/hooprush"
#endif

namespace hoop::app {
namespace fs = std::filesystem;

namespace {

bool isFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

fs::path installedData(const fs::path& exe) {
    if (exe.empty()) return {};
    // With the default, /usr/bin/hooprush gives /usr/share/hooprush; the ".." is resolved on the
    // text alone.
    return (exe.parent_path() / HR_INSTALLED_DATA_FROM_BIN).lexically_normal();
}

}  // namespace

fs::path runningExecutable() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

fs::path installedAssets(const fs::path& exe) {
    fs::path assets = installedData(exe) / "assets";
    // With an empty exe, `assets` would be the relative path "assets" in the working folder, hence
    // the first test.
    return exe.empty() || !isFolder(assets) ? fs::path() : assets;
}

std::vector<fs::path> bakedPictureFolders(const fs::path& exe) {
    std::vector<fs::path> found;
    if (exe.empty()) return found;
    for (fs::path folder :
         {exe.parent_path() / kBakedPicturesFolder, installedData(exe) / "pictures"}) {
        folder = folder.lexically_normal();
        // Both candidates can normalise to the same folder, which is listed once.
        if (isFolder(folder) && std::find(found.begin(), found.end(), folder) == found.end())
            found.push_back(folder);
    }
    return found;
}

}  // namespace hoop::app
