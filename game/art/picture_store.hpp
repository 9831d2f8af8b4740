#pragma once
// Painted pictures kept on disk between runs, so that a start after the first reads the
// start menu's and the interface's pixels instead of painting them again (tens of
// milliseconds each). Each file is stamped with the build that painted it: a game built
// from other code (other painters) finds the stamp different and paints afresh, and so
// does one that finds a file damaged (a wrong header, a short file, a checksum that does
// not add up). Reading and writing never throw; a failure is a repaint, never a crash.
//
//   PictureStore store(dataDir / "pictures", PictureStore::buildStamp());
//   if (auto pixels = store.load("ui/atlas", w, h)) use(*pixels);
//   else store.save("ui/atlas", w, h, paint());
//
// Safe to use from several threads at once for different names (a save writes a
// private temporary file and renames it into place).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/texture.hpp"

namespace hoop::art {

class PictureStore {
public:
    PictureStore(std::filesystem::path folder, std::string stamp);

    // The pixels saved under `name` by this stamp at this size; none otherwise.
    std::optional<std::vector<eng::Rgba8>> load(const std::string& name, int width,
                                                int height) const;
    // False (and nothing left behind) when the file cannot be written.
    bool save(const std::string& name, int width, int height,
              const std::vector<eng::Rgba8>& pixels) const;
    // The file a name is kept in (names may hold '/', which become '-').
    std::filesystem::path fileOf(const std::string& name) const;

    // This executable's GNU build id in hex, which changes whenever its code does; empty
    // when the linker wrote none (then nothing should be stored).
    static std::string buildStamp();

private:
    std::filesystem::path folder_;
    std::string stamp_;
};

}  // namespace hoop::art
