#pragma once
// Where the game finds what was built and installed beside it. An installed game is
//
//   <prefix>/bin/hooprush
//   <prefix>/share/hooprush/assets     the stage and ball tables
//   <prefix>/share/hooprush/pictures   the first start's pictures, painted at build time
//
// and a build tree has the pictures beside the binary (build/<preset>/app/pictures), its
// assets in the source tree. The paths between bin/ and share/ come from the build
// (GNUInstallDirs), so an install with another layout is found the same way.
//
//   auto exe = runningExecutable();
//   art::keepPicturesIn(dataDir / "pictures", bakedPictureFolders(exe));
#include <filesystem>
#include <vector>

namespace hoop::app {

// The file this process runs (symbolic links resolved); empty when it cannot be told.
std::filesystem::path runningExecutable();

// The installed assets folder of the game at `exe`, or empty when there is none.
std::filesystem::path installedAssets(const std::filesystem::path& exe);

// The folders of baked pictures that exist for the game at `exe`: the build tree's
// beside it, then the installed one beside the assets. Empty when there are none (a
// copy of the binary on its own, the browser build).
std::vector<std::filesystem::path> bakedPictureFolders(const std::filesystem::path& exe);

// The name of the baked pictures' folder, beside the binary in a build tree.
inline constexpr const char* kBakedPicturesFolder = "pictures";

}  // namespace hoop::app
