#pragma once

namespace hoop {

// "Hoop Rush 0.1.0"
const char* gameTitle();
const char* gameVersion();

}  // namespace hoop
