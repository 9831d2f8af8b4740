// The closed-form sweeps of a ball against Bullet's own (btCollisionWorld::convexSweepTest,
// a conservative advancement that stops within 0.001 of contact) on the same plain Bullet
// worlds, and the predictive contacts made from them against btDiscreteDynamicsWorld's.
// Both are also held to the true first contact, found here independently: the distance
// from the ball's centre to the shape's surface (nearest points), stepped along the path
// and bisected.
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "engine/physics/detail/predictive_contacts.hpp"
#include "engine/physics/detail/swept_sphere.hpp"
#include "tests/physics/physics_test.hpp"

namespace {

using eng::detail::addPredictiveContacts;
using eng::detail::sweepSphereThroughWorld;

// Both the test table and the random sweeps use this radius, and expectAgreeingHits reads it
// directly rather than taking it from Sweeps. A Sweeps built with another radius would be compared
// with the contact of the wrong ball.
constexpr btScalar kSweptRadius = 0.148f;  // a ball of 0.185 swept at 0.8 of its radius
constexpr btScalar kBoxMargin = 0.04f;

// ------------------------------------------------------------------ the true contact

double clampd(double v, double lo, double hi) {
    // Works in double, so the shape's float sizes are widened once here and the distance sums keep
    // their precision.
    return std::max(lo, std::min(hi, v));
}

// Signed distance from p to the surface of `shape` placed at `at`.
double surfaceDistance(const btCollisionShape& shape, const btTransform& at, const btVector3& p) {
    // A rigid transform keeps lengths, so the distance measured in the shape's own frame is also
    // the distance in the world.
    const btVector3 q = at.invXform(p);
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            // The core box is the outer box less its margin on every side. Measuring to the core
            // and taking the margin off at the end gives the rounded edges and corners. For the
            // board, a point 0.1 in front of the middle is 0.0875 from the core (half thickness
            // 0.0125) and so 0.075 from the surface, which is 0.1 - 0.025.
            const btVector3 h = box.getHalfExtentsWithoutMargin();
            double out2 = 0, depth = 1e30;
            // Inside the core the clamped point is the point itself and out2 is 0, which would
            // make the distance flat there. The depth to the nearest face takes over, negated, so
            // the value keeps falling inwards and trueNormal still has a slope to read.
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                const double c = clampd(q[i], -h[i], h[i]);
                out2 += (q[i] - c) * (q[i] - c);
                inside = inside && std::fabs(q[i]) <= h[i];
                depth = std::min(depth, double(h[i]) - std::fabs(double(q[i])));
            }
            return (inside ? -depth : std::sqrt(out2)) - box.getMargin();
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            // The axis comes from the shape, so the same code serves the upright btCapsuleShape
            // (y) and the ring's btCapsuleShapeZ (z).
            const int k = capsule.getUpAxis();
            btVector3 c(0, 0, 0);
            // The nearest point of the axis segment: the coordinate along the axis is clamped to
            // the straight part, and the other two stay 0. Beyond either end this becomes the
            // distance to the cap's centre.
            c[k] = btScalar(clampd(q[k], -capsule.getHalfHeight(), capsule.getHalfHeight()));
            return (q - c).length() - capsule.getRadius();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return q.length() - static_cast<const btSphereShape&>(shape).getRadius();
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            double best = 1e30;
            // The nearest child decides. Outside all children this is the exact distance to their
            // union; where children overlap it is still negative, though not the exact depth. A
            // compound with no children gives 1e30, which reads as never touched.
            for (int i = 0; i < compound.getNumChildShapes(); ++i)
                best = std::min(best, surfaceDistance(*compound.getChildShape(i),
                                                      at * compound.getChildTransform(i), p));
            return best;
        }
        default:
            // The function returns a value, so a fatal assertion can't be used here. The failure
            // is recorded and the test runs on with a distance of 0.
            ADD_FAILURE() << "no distance for shape type " << shape.getShapeType();
            return 0;
    }
}

// The defaults describe a miss: no hit, and the whole path travelled.
struct Truth {
    bool hits = false;
    // Stays 1 on a miss. It is 0 for a ball that starts touching or overlapping, even when hits is
    // false because the ball isn't closing in.
    double fraction = 1;    // the first contact
    double closest = 1e30;  // the least distance between surfaces along the path
};

// The way out of a shape at p: the distance's gradient.
btVector3 trueNormal(const btCollisionShape& shape, const btTransform& at, const btVector3& p) {
    // Half the span of the central difference. Float positions are off by a few 1e-7, which over a
    // span of 0.002 turns the normal by far less than the 0.01 allowed by expectAgreeingHits. It
    // is also small enough for a start 0.004 from the board's mid-plane: both samples, at 0.003
    // and 0.005, lie on the same side.
    constexpr btScalar e = 1e-3f;
    btVector3 n;
    for (int i = 0; i < 3; ++i) {
        btVector3 d(0, 0, 0);
        d[i] = e;
        n[i] = btScalar((surfaceDistance(shape, at, p + d) - surfaceDistance(shape, at, p - d)) /
                        (2 * e));
    }
    // A distance already has a slope of about 1, so this takes out the error of the differences
    // rather than setting the scale.
    return n.normalized();
}

Truth trueContact(const btCollisionShape& shape, const btTransform& at, const btVector3& from,
                  const btVector3& to, double r) {
    // The clearance between the ball and the shape with the centre at fraction t: positive when
    // apart, 0 at contact, negative in overlap. A ball looks the same however it is turned, so
    // moving the centre in a straight line is the whole sweep.
    auto gap = [&](double t) { return surfaceDistance(shape, at, from.lerp(to, btScalar(t))) - r; };
    auto root = [&](double lo, double hi) {  // gap(lo) > 0 >= gap(hi)
        // Fifty halvings of a step of 1/400 go far below what the float position can tell apart,
        // so the result is limited by rounding and not by the count.
        for (int k = 0; k < 50; ++k) {
            const double mid = 0.5 * (lo + hi);
            (gap(mid) <= 0 ? hi : lo) = mid;
        }
        // The end returned is the one where the gap is already 0 or less, so the fraction is at
        // the contact or a rounding after it.
        return hi;
    };
    Truth truth;
    const double g0 = gap(0);
    if (g0 <= 0) {
        // Touching at the start: a hit there only when closing in.
        truth.hits = gap(1e-4) < g0;
        // Set whether or not it counts as a hit. A ball sliding parallel to the face keeps the
        // same gap, so the strict comparison above leaves hits false for it.
        truth.fraction = 0;
        truth.closest = g0;
    } else {
        // On a path of length 2 the samples are 0.005 apart. A graze shorter than that can fall
        // between two of them, and the search after the loop is there to find it.
        constexpr int kSteps = 400;
        int least = 0;
        double prev = 0;
        for (int i = 1; i <= kSteps; ++i) {
            const double t = double(i) / kSteps;
            const double g = gap(t);
            if (g < gap(double(least) / kSteps)) least = i;
            // Only the first sample in contact sets the fraction. The loop still runs to the end,
            // because the least gap may come later. The sample before the first hit has a positive
            // gap, as the start does, which is what root needs of its lower end.
            if (g <= 0 && !truth.hits) {
                truth.hits = true;
                truth.fraction = root(prev, t);
            }
            prev = t;
        }
        // The least distance, refined (a dip below the surface may lie between samples).
        double lo = std::max(0, least - 1) / double(kSteps);
        // The bracket is one sample to either side of the least one, cut off at the ends of the
        // path. With the least at 0 it is [0, 1/400].
        double hi = std::min(kSteps, least + 1) / double(kSteps);
        // Each round drops a third of the bracket, the one beyond the worse of the two inner
        // points. That finds the minimum as long as the gap has a single dip in the bracket. Sixty
        // rounds shrink it by (2/3)^60, about 3e-11.
        for (int k = 0; k < 60; ++k) {
            const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
            if (gap(a) < gap(b)) {
                hi = b;
            } else {
                lo = a;
            }
        }
        // The sampled minimum stays in the comparison, so rounding in the search can't make the
        // result worse than the best sample.
        truth.closest = std::min(gap(double(least) / kSteps), gap(lo));
        if (!truth.hits && truth.closest <= 0) {
            // No sample touched, so the least sample's gap is above 0 and a closest of 0 or less
            // can only have come from gap(lo). The sample before it is also clear, so both of
            // root's conditions hold and it finds where the dip first meets the surface.
            truth.hits = true;
            truth.fraction = root(std::max(0, least - 1) / double(kSteps), lo);
        }
    }
    return truth;
}

// ------------------------------------------------------------------ worlds of statics

// A box rounded as the court's are: by 0.04, or half its thinnest half extent.
std::unique_ptr<btCollisionShape> makeBox(btVector3 half) {
    auto box = std::make_unique<btBoxShape>(half);
    // setMargin keeps the outer size and shrinks the core to make room for the margin. The board's
    // thinnest half extent is 0.025, so its margin is 0.0125 rather than 0.04, which would leave
    // no core at all.
    box->setMargin(std::min(kBoxMargin, 0.5f * half[half.minAxis()]));
    return box;
}

// A ring of capsules, as the court's torus collider builds it.
std::unique_ptr<btCompoundShape> makeRing(std::vector<std::unique_ptr<btCollisionShape>>& keep,
                                          float major, float tube, int n) {
    // Half the angle that one capsule spans. With n = 24 it is 7.5 degrees.
    const float half = SIMD_PI / float(n);
    // Sets the polygon of axes so that its corners lie as far outside the major radius as the
    // middles of its sides lie inside. For 0.23 and 24 sides the corners are at about 0.2310 and
    // the middles at about 0.2290.
    const float vertexRadius = 2 * major / (1 + std::cos(half));
    // One capsule serves for all the sides. Its straight part is the chord between two corners, so
    // neighbouring axes meet end to end and their caps fill the joint. The compound doesn't own
    // its children, so `keep` must hold the capsule for as long as the ring is in use.
    keep.push_back(std::make_unique<btCapsuleShapeZ>(tube, 2 * vertexRadius * std::sin(half)));
    // The first argument turns on the compound's tree of child boxes; the second reserves room for
    // n children.
    auto ring = std::make_unique<btCompoundShape>(true, n);
    for (int i = 0; i < n; ++i) {
        // The angle at the middle of side i: 7.5 degrees for the first of 24, 22.5 for the next.
        const float phi = (2 * float(i) + 1) * half;
        // Turning by -phi about y takes the capsule's z axis to (-sin phi, 0, cos phi), the
        // tangent of the ring at phi. The ring therefore lies in the xz plane with its axis along
        // y.
        btTransform t(btQuaternion(btVector3(0, 1, 0), -phi),
                      btVector3(vertexRadius * std::cos(half) * std::cos(phi), 0,
                                vertexRadius * std::cos(half) * std::sin(phi)));
        // keep.back() is still the shared capsule here, as nothing else is added to `keep` during
        // the loop.
        ring->addChildShape(t, keep.back().get());
    }
    return ring;
}

// The random sweeps add the enumerator's value to their seed, so reordering these changes the
// paths each shape is tested on.
enum class Shape { Board, Capsule, Ring, Sphere };

// The order of the members matters. The world points at the dispatcher, broadphase and config, so
// they are declared first and destroyed last; the objects point at the shapes and are destroyed
// before them.
struct Statics {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // The world outlives the objects vector, and its own destructor visits whatever objects it
    // still lists. They must be taken out while they are alive.
    ~Statics() {
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }

    btCollisionObject& add(Shape kind, const btTransform& at) {
        switch (kind) {
            case Shape::Board:
                shapes.push_back(makeBox(btVector3(0.9f, 0.6f, 0.025f)));
                break;
            case Shape::Capsule:
                // The second argument is the distance between the cap centres, so the capsule
                // reaches 0.3 + 0.1 = 0.4 either way from its middle.
                shapes.push_back(std::make_unique<btCapsuleShape>(0.1f, 0.6f));
                break;
            case Shape::Ring:
                // makeRing puts the shared capsule into `shapes` before it returns, and the ring
                // is pushed after it. So shapes.back() below is the ring and not the capsule.
                shapes.push_back(makeRing(shapes, 0.23f, 0.01f, 24));
                break;
            case Shape::Sphere:
                shapes.push_back(std::make_unique<btSphereShape>(0.2f));
                break;
        }
        return add(*shapes.back(), at);
    }
    btCollisionObject& add(btCollisionShape& shape, const btTransform& at) {
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(&shape);
        // Must come before the object is added, since the world works out the object's broadphase
        // box from its transform at that moment.
        objects.back()->setWorldTransform(at);
        world.addCollisionObject(objects.back().get());
        // The object lives on the heap, so this reference stays valid when later adds make the
        // vector grow.
        return *objects.back();
    }
};

btTransform placed(btVector3 at, btQuaternion turn = btQuaternion::getIdentity()) {
    return btTransform(turn, at);
}

// The closest hit, and which part of a compound it is on.
struct ClosestWithPart : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    // Stays -1 for a hit on a shape without parts.
    int part = -1;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        // For a compound, Bullet passes the child's index in m_triangleIndex. Each report
        // overwrites the last without comparing, so the part matches the closest hit as long as a
        // sweep reports a result only when it is no farther than those before.
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, inWorld);
    }
};

// The shape of a collider, or of the part of it a hit is on.
const btCollisionShape& partOf(const btCollisionObject& o, int part, btTransform& at) {
    at = o.getWorldTransform();
    const btCollisionShape* shape = o.getCollisionShape();
    // A simple shape returns before `part` is used, so the -1 it carries is never taken as an
    // index. For a compound the caller must pass a real child index.
    if (!shape->isCompound()) return *shape;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    at = at * compound->getChildTransform(part);
    return *compound->getChildShape(part);
}

// Runs both sweeps on construction, along the same path and into the same kind of callback, so the
// two results can be compared field by field.
struct Sweeps {
    ClosestWithPart bullet, ours;
    Sweeps(Statics& s, btVector3 from, btVector3 to, btScalar r = kSweptRadius)
        : bullet(from, to), ours(from, to) {
        btSphereShape cast(r);
        s.world.convexSweepTest(&cast, placed(from), placed(to), bullet);
        sweepSphereThroughWorld(s.world, r, placed(from), placed(to), ours);
    }
};

double angleBetween(const btVector3& a, const btVector3& b) {
    // Rounding can take the dot product of two unit vectors just past 1, for which acos gives NaN,
    // and a comparison with NaN fails the test. Hence the clamp.
    return std::acos(std::clamp(double(a.normalized().dot(b.normalized())), -1.0, 1.0));
}

// Ours exact, Bullet's short of it by at most its stopping distance; the same collider,
// normals alike.
void expectAgreeingHits(const Sweeps& s, const Truth& truth, const btCollisionObject& target,
                        double length) {
    // A fatal failure leaves this function but not the test that called it. Without a hit the
    // object and normal read below would mean nothing.
    ASSERT_TRUE(s.ours.hasHit());
    EXPECT_EQ(s.ours.m_hitCollisionObject, &target);
    const btVector3& from = s.ours.m_convexFromWorld;
    const btVector3& to = s.ours.m_convexToWorld;
    // How fast the ball closes in, per unit of fraction: a float's rounding of the
    // positions (a few 1e-7) moves the contact by that over this.
    const double approach = -s.ours.m_hitNormalWorld.dot(to - from);
    // The floor of 0.01 keeps the allowance finite for a path that runs nearly along the surface;
    // at most it comes to 1e-6 + 1e-4.
    const double rounding = 1e-6 + 1e-6 / std::max(approach, 0.01);
    // The first term is a distance of 0.00002 turned into a fraction of the path: 1e-5 for a path
    // of length 2.
    EXPECT_NEAR(s.ours.m_closestHitFraction, truth.fraction, 2e-5 / length + rounding);
    EXPECT_LE(s.ours.m_closestHitFraction, truth.fraction + rounding) << "never after the contact";
    btTransform partAt;
    const btCollisionShape& part = partOf(target, s.ours.part, partAt);
    // Sweeping against the named part alone must give the same first contact as the whole shape.
    // On a ring this catches a right fraction credited to the wrong capsule, yet lets either of
    // two capsules met at the same moment pass.
    EXPECT_NEAR(trueContact(part, partAt, from, to, kSweptRadius).fraction, truth.fraction, 1e-6)
        << "the part hit first";
    // The centre of the ball at contact, not the point on the surface. The normal is the slope of
    // the distance there.
    const btVector3 contact = from.lerp(to, btScalar(truth.fraction));
    EXPECT_LT(angleBetween(s.ours.m_hitNormalWorld, trueNormal(part, partAt, contact)), 0.01);
    if (!s.bullet.hasHit()) return;  // where Bullet gave up, checked by the callers
    EXPECT_EQ(s.bullet.m_hitCollisionObject, &target);
    EXPECT_LE(s.bullet.m_closestHitFraction, s.ours.m_closestHitFraction + 1e-5);
    // Bullet stops advancing within 0.001 of the contact: that far back along the path,
    // at most, by the ball's rate of approach.
    const double early = 0.0011 / approach + 1e-5;
    // Near grazing the allowance grows without a useful limit, so the check is left out where the
    // approach is under a twentieth of the path. Head-on over a length of 2 the approach is 2 and
    // Bullet may be early by 0.00056.
    if (approach > 0.05 * length) {
        EXPECT_LE(s.ours.m_closestHitFraction - s.bullet.m_closestHitFraction, early);
    }
    if (s.bullet.part != s.ours.part) {
        // Two parts of a ring met at once, where they join: Bullet, stopping short, may
        // take either.
        btTransform otherAt;
        const btCollisionShape& other = partOf(target, s.bullet.part, otherAt);
        // The part Bullet chose must itself be reached within the same allowance of the true
        // contact. The normals are then not compared, since they belong to different capsules.
        EXPECT_LE(trueContact(other, otherAt, from, to, kSweptRadius).fraction - truth.fraction,
                  early);
        return;
    }
    // Looser than the 0.01 used against the true normal, because Bullet's normal is taken from a
    // position slightly short of the contact.
    EXPECT_LT(angleBetween(s.ours.m_hitNormalWorld, s.bullet.m_hitNormalWorld), 0.1);
}

// ------------------------------------------------------------------ a table of sweeps

struct SweepCase {
    std::string name;
    Shape shape;
    btTransform at;
    btVector3 from, to;
    // Checked against trueContact before either sweep is judged, so a path laid out wrongly fails
    // as a mistake in the table and not in a sweep.
    bool hits;  // what the path was laid out to do
    // GoogleTest finds this by argument-dependent lookup and prints the name in its messages,
    // where it would otherwise print the raw bytes of the struct.
    friend void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }
};

class SweepTable : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepTable, MatchesBulletsSweepAndTheTrueContact) {
    const SweepCase& c = GetParam();
    Statics statics;
    btCollisionObject& target = statics.add(c.shape, c.at);
    const Truth truth = trueContact(*target.getCollisionShape(), c.at, c.from, c.to, kSweptRadius);
    ASSERT_EQ(truth.hits, c.hits) << "the case is laid out wrong";
    Sweeps s(statics, c.from, c.to);
    EXPECT_EQ(s.bullet.hasHit(), c.hits);
    EXPECT_EQ(s.ours.hasHit(), c.hits);
    if (c.hits) expectAgreeingHits(s, truth, target, (c.to - c.from).length());
    // trueContact gives exactly 0 only for a start in contact or overlap, so the exact comparison
    // picks out those cases. Both sweeps must then report 0 itself, with no tolerance.
    if (c.hits && truth.fraction == 0) {
        EXPECT_EQ(s.ours.m_closestHitFraction, 0);
        EXPECT_EQ(s.bullet.m_closestHitFraction, 0);
    }
}

const btQuaternion kTilt(btVector3(1, 2, 0.5f).normalized(), 0.7f);
// A quarter turn about x takes the ring's axis from y to z and stands it in the xy plane, so a
// path along z crosses it.
const btQuaternion kUpright(btVector3(1, 0, 0), SIMD_HALF_PI);
// The reach of a ball's sweep from the board's faces (half thickness 0.025).
constexpr float kReach = 0.025f + kSweptRadius;

// kReach is 0.173. The grazing path goes from z = -0.223 to -0.123 and so touches halfway, at x =
// 0, well within the face. Its approach is about 0.1 over a length of 3, below the twentieth at
// which expectAgreeingHits checks how early Bullet stopped. The near misses clear the surface by
// 0.004 or 0.005, more than the 0.001 that Bullet takes for touching, so both sweeps have to miss.
// Starts at z = -0.1 overlap the board, being only 0.075 from its face.
INSTANTIATE_TEST_SUITE_P(Shapes, SweepTable,
                         ::testing::Values(SweepCase{"BoardStraightOn",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {0.1f, 3.2f, -1},
                                                     {0.1f, 3.2f, 1},
                                                     true},
                                           SweepCase{"BoardSlantingAcrossItsFace",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {-0.8f, 3, -0.5f},
                                                     {0.6f, 3.1f, 0.1f},
                                                     true},
                                           SweepCase{"BoardGrazingItsFace",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {-1.5f, 3, -kReach - 0.05f},
                                                     {1.5f, 3, -kReach + 0.05f},
                                                     true},
                                           SweepCase{"BoardEdge",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {0, 3.75f, -0.6f},
                                                     {0, 3.65f, 0.6f},
                                                     true},
                                           SweepCase{"BoardCorner",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {1.2f, 3.9f, -0.5f},
                                                     {0.8f, 3.5f, 0.3f},
                                                     true},
                                           SweepCase{"BoardFromBeyondItsCorner",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {1.0f, 3.68f, -0.3f},
                                                     {0.7f, 3.5f, 0.3f},
                                                     true},
                                           SweepCase{"RotatedBoard",
                                                     Shape::Board,
                                                     placed({0.2f, 3, 0.1f}, kTilt),
                                                     {-0.5f, 2, -1},
                                                     {0.6f, 3.8f, 1.2f},
                                                     true},
                                           SweepCase{"RotatedBoardEdgeOn",
                                                     Shape::Board,
                                                     placed({0, 3, 0}, kTilt),
                                                     {-2, 2.2f, 0.3f},
                                                     {2, 3.4f, -0.3f},
                                                     true},
                                           SweepCase{"BoardMissedByAHair",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {-1, 3, -kReach - 0.005f},
                                                     {1, 3, -kReach - 0.005f},
                                                     false},
                                           SweepCase{"BoardPassedBeyondItsEdge",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {0, 3.6f + kSweptRadius + 0.004f, -1},
                                                     {0, 3.6f + kSweptRadius + 0.004f, 1},
                                                     false},
                                           SweepCase{"BoardStartingInOverlap",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {0, 3, -0.1f},
                                                     {0, 3, 0.3f},
                                                     true},
                                           SweepCase{"BoardStartingInItsCore",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {0, 3, -0.004f},
                                                     {0, 3, 0.3f},
                                                     true},
                                           SweepCase{"BoardMovingAwayFromAnOverlap",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {0, 3, -0.1f},
                                                     {0, 3, -0.6f},
                                                     false},
                                           SweepCase{"BoardMovingAlongAnOverlap",
                                                     Shape::Board,
                                                     placed({0, 3, 0}),
                                                     {0, 3, -0.1f},
                                                     {0.5f, 3, -0.1f},
                                                     false},
                                           SweepCase{"CapsuleSide",
                                                     Shape::Capsule,
                                                     placed({0, 1, 0}),
                                                     {-1, 1.1f, 0.05f},
                                                     {1, 1.0f, 0.1f},
                                                     true},
                                           SweepCase{"CapsuleEndCap",
                                                     Shape::Capsule,
                                                     placed({0, 1, 0}),
                                                     {0.05f, 2, 0},
                                                     {0.02f, 1, 0.04f},
                                                     true},
                                           SweepCase{"CapsuleCapFromTheSide",
                                                     Shape::Capsule,
                                                     placed({0, 1, 0}),
                                                     {-1, 1.45f, 0},
                                                     {1, 1.35f, 0},
                                                     true},
                                           SweepCase{"TiltedCapsule",
                                                     Shape::Capsule,
                                                     placed({0, 1, 0}, kTilt),
                                                     {0.6f, 0.3f, -0.8f},
                                                     {-0.4f, 1.4f, 0.6f},
                                                     true},
                                           SweepCase{"CapsuleMissedByAHair",
                                                     Shape::Capsule,
                                                     placed({0, 1, 0}),
                                                     {-1, 1, 0.1f + kSweptRadius + 0.004f},
                                                     {1, 1, 0.1f + kSweptRadius + 0.004f},
                                                     false},
                                           SweepCase{"RingRimFromAbove",
                                                     Shape::Ring,
                                                     placed({0, 3, 0}),
                                                     {0.23f, 3.5f, 0.02f},
                                                     {0.22f, 2.9f, 0.0f},
                                                     true},
                                           SweepCase{"RingFromTheSide",
                                                     Shape::Ring,
                                                     placed({0, 3, 0}),
                                                     {-1, 3.05f, 0.07f},
                                                     {0, 3.0f, 0.05f},
                                                     true},
                                           SweepCase{"UprightRingAcrossItsTube",
                                                     Shape::Ring,
                                                     placed({0.23f, 3, 0}, kUpright),
                                                     {0, 3, -1},
                                                     {0, 3, 0.4f},
                                                     true},
                                           SweepCase{"RingThroughItsMiddle",
                                                     Shape::Ring,
                                                     placed({0, 3, 0}),
                                                     {0, 3.6f, 0},
                                                     {0.01f, 2.4f, -0.01f},
                                                     false},
                                           SweepCase{"SphereOffCentre",
                                                     Shape::Sphere,
                                                     placed({0, 1, 0}),
                                                     {-1, 1.2f, 0.1f},
                                                     {1, 1.1f, 0},
                                                     true},
                                           SweepCase{"SphereMissedByAHair",
                                                     Shape::Sphere,
                                                     placed({0, 1, 0}),
                                                     {-1, 1.352f, 0},
                                                     {1, 1.352f, 0},
                                                     false}),
                         hr::test::CaseName());

// ------------------------------------------------------------------ seeded random sweeps

struct RandomCase {
    std::string name;
    Shape shape;
    int sweeps;
    friend void PrintTo(const RandomCase& c, std::ostream* os) { *os << c.name; }
};

class RandomSweeps : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomSweeps, MatchBulletsSweepAndTheTrueContact) {
    // A fixed seed for each shape, so the same build draws the same paths on every run and a
    // failing sweep number can be found again.
    std::mt19937 rng(1234 + static_cast<unsigned>(GetParam().shape));
    std::uniform_real_distribution<float> unit(-1, 1);
    auto vec = [&](float s) { return btVector3(unit(rng), unit(rng), unit(rng)) * s; };
    int hits = 0, nearTangent = 0, bulletGaveUp = 0;
    const int kSweeps = GetParam().sweeps;
    Statics statics;
    btCollisionObject& target = statics.add(GetParam().shape, placed({0, 0, 0}));
    for (int n = 0; n < kSweeps; ++n) {
        btVector3 axis = vec(1);
        // A nearly zero vector has no direction to normalize, so a fixed axis stands in for it.
        if (axis.length2() < 1e-4f) axis = btVector3(0, 1, 0);
        const btTransform at(btQuaternion(axis.normalized(), unit(rng) * SIMD_PI), vec(0.3f));
        target.setWorldTransform(at);
        // Moving the object doesn't refresh its box in the broadphase. Without this the sweeps
        // would look for it where the last turn left it.
        statics.world.updateSingleAabb(&target);
        // Aimed near the shape, from up to a unit and a half away, the length of a step
        // at 2 to 40 units/s (and the odd longer one).
        // Aimed at a point in the box of the shape (of one part of a ring), from up to a
        // unit and a half away; the path mostly reaches that far, now and then stops short.
        const btCollisionShape* part = target.getCollisionShape();
        btTransform partAt = at;
        if (part->isCompound()) {
            const auto* ring = static_cast<const btCompoundShape*>(part);
            // Picks one capsule to aim at. The box of the whole ring is mostly empty, and paths
            // aimed into it would often go through the hole.
            const int i = static_cast<int>(rng() % unsigned(ring->getNumChildShapes()));
            part = ring->getChildShape(i);
            partAt = at * ring->getChildTransform(i);
        }
        btVector3 lo, hi;
        part->getAabb(partAt, lo, hi);
        // The products are taken axis by axis. The aim is up to 0.6 of the box's full size from
        // its centre, where the box ends at 0.5, so some paths are aimed just past the shape; the
        // last term shifts it by up to 0.05 more on each axis.
        const btVector3 aim = lo.lerp(hi, 0.5f) + (hi - lo) * 0.6f * vec(1) + vec(0.05f);
        // Maps the draw from [-1, 1] to a distance between 0.2 and 1.5 from the aim, in a random
        // direction.
        const btVector3 from = aim + vec(1).normalized() * (0.2f + 1.3f * (unit(rng) + 1) / 2);
        // The path covers 0.7 to 1.3 times the distance to the aim, so some end short of it and
        // others run on past it.
        const float length = (aim - from).length() * (0.7f + 0.6f * (unit(rng) + 1) / 2);
        const btVector3 to = from + (aim - from).normalized() * length;
        const Truth truth = trueContact(*target.getCollisionShape(), at, from, to, kSweptRadius);
        // A skipped turn still counts towards kSweeps, so the limits after the loop are shares of
        // all the draws and not of the sweeps actually made.
        if (surfaceDistance(*target.getCollisionShape(), at, from) - kSweptRadius <= 0)
            continue;  // a start in overlap is a case of the table
        Sweeps s(statics, from, to);
        SCOPED_TRACE("sweep " + std::to_string(n));
        // A path that only just reaches the surface, or just misses it, may go either way
        // in Bullet, which takes 0.001 short for touching.
        if (std::fabs(truth.closest) < 2e-3) {
            // Here only lateness is checked, and only for our sweep. When the truth is a miss its
            // fraction is 1, so reporting a hit passes as well. A path that goes deep has a
            // strongly negative closest and doesn't come this way.
            ++nearTangent;
            if (s.ours.hasHit()) {
                EXPECT_LE(s.ours.m_closestHitFraction, truth.fraction + 1e-5);
            }
            continue;
        }
        // Fatal, so it ends the loop at the first sweep that disagrees; expectAgreeingHits below
        // needs both to be hits.
        ASSERT_EQ(s.ours.hasHit(), truth.hits);
        if (!truth.hits) {
            EXPECT_FALSE(s.bullet.hasHit());
            continue;
        }
        ++hits;
        // expectAgreeingHits returns before its Bullet checks when Bullet found nothing, so this
        // count is what holds Bullet's misses to a limit.
        if (!s.bullet.hasHit()) ++bulletGaveUp;
        expectAgreeingHits(s, truth, target, length);
    }
    // These limits keep the test from passing on empty work. For 1000 sweeps there must be more
    // than 250 clear hits and fewer than 50 paths near a tangent, and Bullet may miss at most one
    // hit in 50.
    EXPECT_GT(hits, kSweeps / 4) << "the sweeps must mostly hit to test anything";
    EXPECT_LT(nearTangent, kSweeps / 20);
    EXPECT_LE(bulletGaveUp, hits / 50) << "Bullet gives up only on the odd grazing path";
}

// Every distance to the ring goes over its 24 capsules, and trueContact asks for hundreds of
// distances per path, so a sweep of the ring costs far more than one of the other shapes.
INSTANTIATE_TEST_SUITE_P(Shapes, RandomSweeps,
                         ::testing::Values(RandomCase{"Board", Shape::Board, 1000},
                                           RandomCase{"Capsule", Shape::Capsule, 1000},
                                           RandomCase{"Ring", Shape::Ring, 300},
                                           RandomCase{"Sphere", Shape::Sphere, 1000}),
                         hr::test::CaseName());

}  // namespace
