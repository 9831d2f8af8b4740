#pragma once
// What a run that draws asks for first, painted on workers while the game starts up:
// the interface atlas, the ball in use, its court (floor, trim, backdrop) and the
// court's own pictures. Each picture is still painted on first use when nothing asked
// ahead (a headless run paints nothing), and a first use that comes before its worker
// is done waits only for what is left.
//
//   hoop::paintAheadForDisplay();   // once the long-lived services exist

namespace hoop {

// Returns how many pictures were handed to workers.
int paintAheadForDisplay();

}  // namespace hoop
