/*
 * Keeps the ad unit identifiers in one function-local static, which setAdUnits() replaces in
 * place.
 */
#include "host/ads/ad_units.hpp"

#include <utility>

namespace host::ads {
namespace {
AdUnits& current() {
    static AdUnits units;
    return units;
}
}  // namespace

const AdUnits& adUnits() {
    return current();
}
void setAdUnits(AdUnits units) {
    current() = std::move(units);
}

}  // namespace host::ads
