#pragma once
// `hooprush pictures DIR`: paints into DIR the pictures a first start paints (the start
// menu's, the interface atlas, a new player's ball and court, the first-throw hand),
// stamped for this very binary, as the kept pictures of a data folder are. The build
// runs it after every link and installs DIR, so a first start after installing reads
// them instead of painting (a file that is damaged, missing or from another build is
// painted as before). Needs no window and no GL.
#include <filesystem>
#include <iosfwd>

namespace hoop::app {

// Returns the exit code: 0 when the pictures were written, or when this binary has no
// build id to stamp them with (then DIR is left empty: nothing could be found in it
// anyway); 1 when DIR cannot be made, the assets are unusable or a picture cannot be
// written (the reason on `err`). Files of an earlier build in DIR are removed first.
int runPictureBake(const std::filesystem::path& dir, const std::filesystem::path& assets,
                   std::ostream& out, std::ostream& err);

}  // namespace hoop::app
