#pragma once
// `hooprush art DIR`: writes every picture the game paints in code into DIR as PNG files
// (the ball skins, the court's floors and backdrops, the backboard and net, the interface
// atlas), for looking at the art without playing. Needs no window and no GL.
#include <iosfwd>
#include <string>

namespace hoop::app {

// Returns the exit code: 0 when every picture was written, 1 when DIR cannot be made or a
// file cannot be written (the reason on `err`).
int runArtCommand(const std::string& dir, std::ostream& out, std::ostream& err);

}  // namespace hoop::app
