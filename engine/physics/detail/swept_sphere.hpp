#pragma once
// Internal: where a sphere moving along a straight line first touches a box, a capsule or
// a sphere, worked out in closed form.
//
// It answers what Bullet's conservative advancement (btContinuousConvexCollision, behind
// btCollisionWorld::convexSweepTest) answers for these shapes, exactly instead of to within
// its stopping distance (it stops advancing once it is 0.001 from contact, or gives up after
// 64 rounds on a grazing path):
//   - shapes are as Bullet's collision sees them: a box is its core (the half extents less
//     the margin) rounded by the margin, a capsule its segment rounded by its radius, a
//     sphere its centre rounded by its radius; local scaling is in those sizes already;
//   - contact is where the moving sphere's surface reaches `allowedPenetration` inside the
//     shape's surface;
//   - the sphere must be moving towards the shape where it starts (along the normal there,
//     faster than FLT_EPSILON over the whole sweep), or it is no hit at all, as in Bullet;
//     for convex shapes a sphere that does not approach at the start never does;
//   - a sweep that starts in contact or deeper is a hit at fraction 0 with the normal at
//     the start (a centre inside a box's core leaves by the nearest face);
//   - the normal points from the shape towards the sphere's centre, in world space; the
//     point is on the shape's surface.
// Nothing here allocates.
#include <btBulletCollisionCommon.h>

namespace eng::detail {

struct SphereSweep {
    btVector3 from;    // the centre at fraction 0
    btVector3 motion;  // the centre at fraction 1, less `from`
    btScalar radius = 0;
    btScalar allowedPenetration = 0;
};

struct SweepHit {
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

enum class SweepOutcome {
    Miss,
    Hit,
    Unsupported,  // not a box, capsule or sphere (or a sphere swept deeper than its size)
};

// Sweeps `s` against one convex shape placed at `at`.
SweepOutcome sweepSphere(const SphereSweep& s, const btCollisionShape& shape, const btTransform& at,
                         SweepHit& hit);

// Whether sweepSphere answers for this shape itself (a compound answers when every child
// does).
bool sweepsExactly(const btCollisionShape& shape);

}  // namespace eng::detail
