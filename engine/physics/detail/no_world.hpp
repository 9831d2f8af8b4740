#pragma once
// Internal: the one warning every physics component shares.
namespace eng {
class Object;
namespace detail {

// Once per process: a physics component was enabled in an engine without a world.
void warnNoWorld(const Object& o);

}  // namespace detail
}  // namespace eng
