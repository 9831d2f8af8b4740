// The predictive contacts of fast balls against btDiscreteDynamicsWorld's own, on the same
// plain Bullet world: the same pairs in the same order, the same point, friction and
// (no) bounce; the distance the ball may still travel exact where Bullet's stops short by
// up to its 0.001, the normal alike. Shapes the closed form does not know go through
// Bullet's own sweep and must come out bit for bit.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "engine/physics/detail/predictive_contacts.hpp"
#include "tests/physics/physics_test.hpp"

namespace {

// Builds small Bullet worlds and checks the engine's predictive contacts against the ones Bullet
// makes for the same bodies. A Court owns the world, shapes and bodies; a case's build function
// fills it, Bullet's contacts are made first, the engine's go into a separate list, and contactsOf
// copies both into plain Contacts that are compared pair by pair. Making contacts moves no body,
// so both sides start from the same positions. The engine's list belongs to the test, which hands
// its manifolds back to the dispatcher while the Court still lives.
constexpr btScalar kStep = 1.0f / 60;
// Gives Court::ball a motion threshold of 0.0925 and a swept radius of 0.148; the cases' distances
// are laid out around that 0.148.
constexpr btScalar kBall = 0.185f;

class OpenWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // The base version is protected. Naming its class also calls exactly that version, past any
    // override.
    void bulletsContacts(btScalar dt) { btDiscreteDynamicsWorld::createPredictiveContacts(dt); }
    btAlignedObjectArray<btPersistentManifold*>& predictive() { return m_predictiveManifolds; }
    // Bodies in the order they were added, without the static ones. Contacts come out in this
    // order, so the engine is handed the same list Bullet walks.
    btAlignedObjectArray<btRigidBody*>& moving() { return m_nonStaticRigidBodies; }
};

struct Court {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    OpenWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    // The bodies are declared after the world and so are freed before it. Without this loop the
    // world's destructor would walk pointers to freed bodies.
    ~Court() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }

    // The returned reference stays good as the vector grows: only the unique_ptr moves, not the
    // shape, and bodies keep plain pointers to it.
    template <class S, class... A>
    S& shape(A... args) {
        shapes.push_back(std::make_unique<S>(args...));
        return static_cast<S&>(*shapes.back());
    }

    btRigidBody& add(btCollisionShape& s, btScalar mass, const btVector3& at,
                     int group = btBroadphaseProxy::DefaultFilter,
                     int mask = btBroadphaseProxy::AllFilter) {
        btVector3 inertia(0, 0, 0);
        // Mass 0 makes a static body in Bullet; its inertia stays zero.
        if (mass > 0) s.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &s, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        // Unequal on purpose of the comparison: a ball on a board combines to 0.6 × 0.8 = 0.48,
        // which is neither body's own value.
        info.m_friction = mass > 0 ? 0.6f : 0.8f;
        // Two of these combine to 0.25 in Bullet, so a restitution of 0 in a contact cannot have
        // come from the bodies.
        info.m_restitution = 0.5f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get(), group, mask);
        return *bodies.back();
    }

    btRigidBody& board(const btVector3& at, btVector3 half = btVector3(0.9f, 0.6f, 0.025f)) {
        auto& box = shape<btBoxShape>(half);
        // Half of the 0.025 half-thickness, so the margin fits inside the thin box. A box keeps
        // its outer size when the margin changes: the front face stays 0.025 from the centre.
        box.setMargin(0.0125f);
        return add(box, 0, at);
    }

    // A ball as the court's: continuous collision past half its radius a step, swept with
    // 0.8 of its radius.
    btRigidBody& ball(const btVector3& at, const btVector3& velocity) {
        btRigidBody& b = add(shape<btSphereShape>(kBall), 0.6f, at);
        // Only a step longer than 0.0925 is swept, which at 1/60 s means faster than 5.55 units/s.
        b.setCcdMotionThreshold(0.5f * kBall);
        b.setCcdSweptSphereRadius(0.8f * kBall);
        b.setLinearVelocity(velocity);
        return b;
    }
};

// A copy of what one manifold said. The point is held by value, so it outlives the manifold; the
// two object pointers are good as long as the Court.
struct Contact {
    const btCollisionObject* a;
    const btCollisionObject* b;
    int points;
    btManifoldPoint point;
};

std::vector<Contact> contactsOf(const btAlignedObjectArray<btPersistentManifold*>& manifolds) {
    std::vector<Contact> out;
    for (int i = 0; i < manifolds.size(); ++i) {
        const btPersistentManifold* m = manifolds[i];
        // An empty manifold has no point 0 to read, so it gets a default point and the count 0,
        // which the tests then refuse.
        out.push_back({m->getBody0(), m->getBody1(), m->getNumContacts(),
                       m->getNumContacts() ? m->getContactPoint(0) : btManifoldPoint()});
    }
    return out;
}

struct ContactCase {
    std::string name;
    void (*build)(Court&);
    // Checked against Bullet's own result, so a scene that misses its purpose fails as a bad
    // layout and not as a wrong engine.
    int contacts;  // what the court was laid out to make
    friend void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }
};

class PredictiveContacts : public ::testing::TestWithParam<ContactCase> {};

TEST_P(PredictiveContacts, AreBulletsOwnWithExactDistances) {
    Court court;
    GetParam().build(court);
    court.world.bulletsContacts(kStep);
    const std::vector<Contact> bullet = contactsOf(court.world.predictive());
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    // Taking the address of element 0 needs at least one moving body, which each case adds.
    eng::detail::addPredictiveContacts(court.world, &court.world.moving()[0],
                                       court.world.moving().size(), kStep, manifolds);
    const std::vector<Contact> ours = contactsOf(manifolds);

    // With 0 expected, the loop below does nothing and these two size checks are the whole test.
    ASSERT_EQ(static_cast<int>(bullet.size()), GetParam().contacts) << "laid out wrong";
    ASSERT_EQ(ours.size(), bullet.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE("contact " + std::to_string(i));
        const Contact &o = ours[i], &b = bullet[i];
        EXPECT_EQ(o.a, b.a);
        EXPECT_EQ(o.b, b.b);
        ASSERT_EQ(o.points, 1);
        ASSERT_EQ(b.points, 1);
        // Point A is the ball's centre at the start of the step, hence zero in the ball's own
        // frame.
        EXPECT_EQ(o.point.m_localPointA, btVector3(0, 0, 0));
        EXPECT_EQ(o.point.m_positionWorldOnA, b.point.m_positionWorldOnA);
        EXPECT_EQ(o.point.m_combinedFriction, b.point.m_combinedFriction);
        EXPECT_EQ(o.point.m_combinedRestitution, 0);
        // Bullet stops 0 to 0.001 short of contact: the centre stops sooner on its path,
        // by up to that much of its approach.
        const btScalar travelled =
            (o.point.m_positionWorldOnB - o.point.m_positionWorldOnA).length();
        const btScalar bulletTravelled =
            (b.point.m_positionWorldOnB - b.point.m_positionWorldOnA).length();
        EXPECT_GE(travelled, bulletTravelled - 1e-5f);
        // m_distance1 / travelled is the cosine between path and normal, turning extra path into
        // extra approach. For ABallAtABoard the approach is 0.45 - 0.173 = 0.277 over a path of
        // 0.2787, a cosine of 0.994, so 0.001 more path is 0.00099 more approach. The bound leaves
        // a little for rounding.
        EXPECT_LE((travelled - bulletTravelled) * o.point.m_distance1 / travelled, 0.0011f);
        // Within about 5.7 degrees: on a rounded or edge hit, stopping at a slightly different
        // place turns the normal a little.
        EXPECT_GT(o.point.m_normalWorldOnB.dot(b.point.m_normalWorldOnB), 0.995f);
        // The point on B is where the centre stops, in B's frame.
        const btVector3 stop =
            o.point.m_positionWorldOnA - o.point.m_normalWorldOnB * o.point.m_distance1;
        const btVector3 stopOnB = o.b->getWorldTransform() * o.point.m_localPointB;
        EXPECT_NEAR((o.point.m_positionWorldOnB - stopOnB).length(), 0, 1e-5f);
        // m_distance1 measures only the approach along the normal. On a slanted path the two
        // points differ sideways, so just the part along the normal has to vanish.
        EXPECT_NEAR((stop - o.point.m_positionWorldOnB).dot(o.point.m_normalWorldOnB), 0, 1e-4f);
    }
    // The world does not know this list, so nobody else returns these manifolds.
    for (int i = 0; i < manifolds.size(); ++i)
        court.dispatcher.releaseManifold(manifolds[i]);
}

// Fallbacks come out bit for bit: Bullet's own sweep answered them.
TEST(PredictiveContactsFallback, AShapeWithoutAClosedFormGoesThroughBulletsOwnSweep) {
    Court court;
    // The flat end faces the ball at z = -0.4, so the 0.148 sphere touches when its centre is at
    // -0.548. That is 0.352 from its start at -0.9, within the 0.417 it covers in a step.
    court.add(court.shape<btCylinderShapeZ>(btVector3(0.3f, 0.3f, 0.4f)), 0, btVector3(0, 3, 0));
    court.ball(btVector3(0.05f, 3.1f, -0.9f), btVector3(0, 0, 25));
    court.world.bulletsContacts(kStep);
    const std::vector<Contact> bullet = contactsOf(court.world.predictive());
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    eng::detail::addPredictiveContacts(court.world, &court.world.moving()[0],
                                       court.world.moving().size(), kStep, manifolds);
    const std::vector<Contact> ours = contactsOf(manifolds);
    ASSERT_EQ(bullet.size(), 1u);
    ASSERT_EQ(ours.size(), 1u);
    // Exact equality, with no allowance for stopping short: both answers have to come from the
    // same sweep.
    EXPECT_EQ(ours[0].point.m_distance1, bullet[0].point.m_distance1);
    EXPECT_EQ(ours[0].point.m_normalWorldOnB, bullet[0].point.m_normalWorldOnB);
    EXPECT_EQ(ours[0].point.m_localPointB, bullet[0].point.m_localPointB);
    court.dispatcher.releaseManifold(manifolds[0]);
}

// A ring of capsules standing upright across the ball's path, as the court's torus.
void uprightRing(Court& c, const btVector3& at) {
    const int n = 24;
    const float major = 0.23f, tube = 0.01f, half = SIMD_PI / float(n);
    // Puts the polygon's corners as far outside the ring's radius as its mid-sides are inside:
    // 0.2310 and 0.2290 around 0.23.
    const float vertexRadius = 2 * major / (1 + std::cos(half));
    // A capsule's height runs between the centres of its caps, so neighbouring caps share a centre
    // at each corner. One part, 0.0603 long, serves all 24 children.
    auto& part = c.shape<btCapsuleShapeZ>(tube, 2 * vertexRadius * std::sin(half));
    auto& ring = c.shape<btCompoundShape>(true, n);
    for (int i = 0; i < n; ++i) {
        // Odd multiples of 7.5 degrees are the middles of the sides, where each capsule is
        // centred; turning by -phi lays its z axis along the ring.
        const float phi = (2 * float(i) + 1) * half;
        ring.addChildShape(btTransform(btQuaternion(btVector3(0, 1, 0), -phi),
                                       btVector3(vertexRadius * std::cos(half) * std::cos(phi), 0,
                                                 vertexRadius * std::cos(half) * std::sin(phi))),
                           &part);
    }
    btRigidBody& r = c.add(ring, 0, at);
    r.setWorldTransform(btTransform(btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI), at));
    // add() entered the ring in the broadphase while it lay flat. Turning it does not refresh that
    // box, and a sweep could miss the upright ring.
    c.world.updateSingleAabb(&r);
}

INSTANTIATE_TEST_SUITE_P(
    Courts, PredictiveContacts,
    ::testing::Values(
        ContactCase{"ABallAtABoard",
                    [](Court& c) {
                        c.board({0, 3, 0});
                        c.ball({0.1f, 3.2f, -0.45f}, {1, -2, 20});
                    },
                    1},
        ContactCase{"ABallAtABoardsEdge",
                    [](Court& c) {
                        c.board({0, 3, 0});
                        // Starts 0.12 above the board's top edge at y = 3.6, less than the swept
                        // 0.148, so it meets the edge and not the face.
                        c.ball({0.3f, 3.72f, -0.4f}, {0, -1, 20});
                    },
                    1},
        ContactCase{"ABallAcrossTheRingsTube",
                    [](Court& c) {
                        // The ring's side is about 0.229 from its centre, which brings the tube to
                        // x = 0.001, right in the ball's way.
                        uprightRing(c, {0.23f, 3, 0});
                        c.ball({0.01f, 3.02f, -0.4f}, {0, 0, 20});
                    },
                    1},
        ContactCase{"ABallAtAnotherBall",
                    [](Court& c) {
                        // The target has no velocity and is not swept itself, so only the second
                        // ball makes a contact. The spheres touch at 0.148 + 0.185 = 0.333 between
                        // centres.
                        c.add(c.shape<btSphereShape>(kBall), 0.6f, {0.1f, 3, 0.3f});
                        c.ball({0, 3, -0.3f}, {0, 0, 30});
                    },
                    1},
        ContactCase{"TheNearerOfTwoBoards",
                    [](Court& c) {
                        // The farther board is added first, so the order of adding cannot give the
                        // right answer. The ball covers 0.667 and would reach both, at z = -0.073
                        // and 0.127.
                        c.board({0, 3, 0.3f});
                        c.board({0, 3, 0.1f});
                        c.ball({0, 3, -0.3f}, {0, 0, 40});
                    },
                    1},
        ContactCase{"ABoardBehindOneWithoutResponse",
                    [](Court& c) {
                        c.board({0, 3, 0.2f});
                        // Stands in front of the real board; the ball passes it and the one
                        // contact is with the board behind.
                        btRigidBody& ghost = c.board({0, 3, 0});
                        ghost.setCollisionFlags(ghost.getCollisionFlags() |
                                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
                        c.ball({0, 3, -0.4f}, {0, 0, 40});
                    },
                    1},
        ContactCase{"ABoardTheBallsMaskLeavesOut",
                    [](Court& c) {
                        auto& box = c.shape<btBoxShape>(btVector3(0.9f, 0.6f, 0.025f));
                        c.add(box, 0, {0, 3, 0}, btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter);
                        btRigidBody& b = c.ball({0, 3, -0.4f}, {0, 0, 20});
                        // Group and mask are given when a body is added, so ball()'s defaults can
                        // only be replaced by adding it again.
                        c.world.removeRigidBody(&b);
                        c.world.addRigidBody(&b, btBroadphaseProxy::DefaultFilter,
                                             btBroadphaseProxy::DefaultFilter);
                    },
                    0},
        ContactCase{"ABallGlancingAlongABoard",
                    [](Court& c) {
                        // Closing in at 1.2 units/s of 20: 0.02 a step, within the allowed
                        // penetration.
                        c.board({0, 3, 0});
                        // The swept sphere starts 0.01 off the face and moves in 0.02, so it does
                        // touch within the step; only the small approach leaves the contact out.
                        c.ball({-0.5f, 3, -0.025f - 0.148f - 0.01f}, {20, 0, 1.2f});
                    },
                    0},
        ContactCase{"ABallLeavingABoard",
                    [](Court& c) {
                        c.board({0, 3, 0});
                        // The swept sphere already overlaps the board by 0.023 here, but its
                        // motion leads away.
                        c.ball({0, 3, -0.15f}, {0, 0, -20});
                    },
                    0},
        ContactCase{"ASlowBall",
                    [](Court& c) {
                        c.board({0, 3, 0});
                        // Covers 0.083 in the step, under the 0.0925 threshold, though the swept
                        // sphere would touch the board on the way.
                        c.ball({0, 3, -0.2f}, {0, 0, 5});
                    },
                    0},
        ContactCase{"ASleepingOrKinematicBall",
                    [](Court& c) {
                        c.board({0, 3, 0});
                        c.ball({0, 3, -0.4f}, {0, 0, 20}).setActivationState(ISLAND_SLEEPING);
                        btRigidBody& k = c.ball({0.5f, 3, -0.4f}, {0, 0, 20});
                        // Flagged after being added, so the ball is still in the moving list and
                        // has to be skipped there.
                        k.setCollisionFlags(k.getCollisionFlags() |
                                            btCollisionObject::CF_KINEMATIC_OBJECT);
                    },
                    0},
        ContactCase{"ThreeBallsAtOnce",
                    [](Court& c) {
                        c.board({0, 3, 0});
                        uprightRing(c, {0.9f, 3, -0.3f});
                        c.ball({-0.4f, 3, -0.4f}, {0, 0, 25});
                        // Meets the ring's near side at x = 0.671 and ends the step at z = -0.283,
                        // short of the board.
                        c.ball({0.68f, 3, -0.7f}, {0, 0, 25});
                        c.ball({0.2f, 3.5f, -0.3f}, {0, 0, 20});
                    },
                    3}),
    hr::test::CaseName());

}  // namespace
