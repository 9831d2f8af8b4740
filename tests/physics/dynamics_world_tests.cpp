// The world's own step against btDiscreteDynamicsWorld's, on bodies alone in space
// (thrown, spinning balls and a tumbling box): every step, each body's broadphase box
// (which Bullet widens to where the body would be at the step's end) and its placement
// come out bit for bit the same. The world works out that end point more cheaply for a
// sphere, whose box does not depend on its turn.
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "engine/physics/detail/bullet_filters.hpp"

namespace {

bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

template <class World, class Dispatch>
struct Space {
    btDefaultCollisionConfiguration config;
    Dispatch dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world;
    btSphereShape ball{0.185f};
    btBoxShape crate{btVector3(0.3f, 0.1f, 0.2f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    template <class... A>
    explicit Space(A&&... dispatcherArgs)
        : dispatcher(&config, std::forward<A>(dispatcherArgs)...),
          world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        add(ball, {0, 2, 0}, {1.5f, 6, 9}, {3, 20, -7});
        add(ball, {2, 1, -1}, {-8, 2, 0.5f}, {0, 0, 0});
        add(ball, {-2, 3, 1}, {0, 0, 0}, {25, 0, 0});
        add(crate, {0, 4, 3}, {2, 3, -1}, {4, -6, 9});
    }
    void add(btCollisionShape& shape, btVector3 at, btVector3 velocity, btVector3 spin) {
        btVector3 inertia;
        shape.calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody& b = *bodies.back();
        b.setLinearVelocity(velocity);
        b.setAngularVelocity(spin);
        b.setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(&b);
    }
    ~Space() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
};

TEST(DynamicsWorld, StepsBodiesInSpaceToTheSameBoxesAndPlacesAsBullet) {
    Space<btDiscreteDynamicsWorld, btCollisionDispatcher> bullet;
    std::uint64_t step = 1;
    Space<eng::detail::DynamicsWorld, eng::detail::Dispatcher> ours(step);
    for (int i = 0; i < 60; ++i) {
        bullet.world.stepSimulation(0.02f, 0);
        ours.world.stepSimulation(0.02f, 0);
        ++step;
        for (size_t k = 0; k < bullet.bodies.size(); ++k) {
            const btRigidBody& a = *bullet.bodies[k];
            const btRigidBody& b = *ours.bodies[k];
            const btBroadphaseProxy* pa = a.getBroadphaseHandle();
            const btBroadphaseProxy* pb = b.getBroadphaseHandle();
            ASSERT_TRUE(sameBits(pa->m_aabbMin, pb->m_aabbMin)) << "body " << k << ", step " << i;
            ASSERT_TRUE(sameBits(pa->m_aabbMax, pb->m_aabbMax)) << "body " << k << ", step " << i;
            ASSERT_TRUE(
                sameBits(a.getWorldTransform().getOrigin(), b.getWorldTransform().getOrigin()))
                << "body " << k << ", step " << i;
            ASSERT_TRUE(
                sameBits(a.getWorldTransform().getBasis()[0], b.getWorldTransform().getBasis()[0]))
                << "body " << k << ", step " << i;
        }
    }
    // The boxes were widened along the way: a ball that moves spans more than itself.
    const btBroadphaseProxy* fast = ours.bodies[1]->getBroadphaseHandle();
    EXPECT_GT(fast->m_aabbMax.x() - fast->m_aabbMin.x(), 2 * 0.185f + 0.1f);
}

}  // namespace
