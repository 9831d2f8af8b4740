#include "game/gameplay/counters.hpp"

#include <cstdio>

namespace hoop {

std::string formatD3(std::int32_t value) {
    char buf[16];
    // %03d would count the sign as one of the three places (-5 -> "-05").
    long long v = value;
    if (v < 0)
        std::snprintf(buf, sizeof buf, "-%03lld", -v);
    else
        std::snprintf(buf, sizeof buf, "%03lld", v);
    return buf;
}

}  // namespace hoop
