/*
 * Tests values and logs refusals without changing anything, so a caller has to act on the false
 * result itself.
 */
#include "engine/ui/ui_types.hpp"

#include "engine/core/log.hpp"

namespace eng::ui {

bool acceptFinite(const char* what, float v) {
    if (isFinite(v)) return true;
    log::warningf("%s: %g refused (not a finite number); value unchanged", what,
                  static_cast<double>(v));
    return false;
}

// One bad component refuses the whole vector: (NaN, 5) returns false and the 5 is not kept either.
bool acceptFinite(const char* what, Vec2 v) {
    if (isFinite(v.x) && isFinite(v.y)) return true;
    log::warningf("%s: (%g, %g) refused (not finite); value unchanged", what,
                  static_cast<double>(v.x), static_cast<double>(v.y));
    return false;
}

bool acceptFinite(const char* what, Vec3 v) {
    if (isFinite(v)) return true;
    log::warningf("%s: (%g, %g, %g) refused (not finite); value unchanged", what,
                  static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    return false;
}

}  // namespace eng::ui
