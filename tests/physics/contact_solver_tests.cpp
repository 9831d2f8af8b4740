// The world's contact solver against Bullet's own: two plain Bullet worlds built alike,
// one solving with each, must keep every body bit for bit the same, step after step,
// through bounces, resting stacks, sliding and rolling (friction and rolling friction
// rows), and balls knocking into each other; with spinning friction and without it (the
// game's case, whose spinning rows can never push and are not made).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "engine/physics/detail/contact_solver.hpp"

namespace {

struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape ground{btVector3(4, 0.5f, 4)};
    btBoxShape wall{btVector3(0.2f, 2, 4)};
    btSphereShape ball{0.12f};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    float spinning;  // of every body

    World(std::unique_ptr<btConstraintSolver> s, float spinningFriction)
        : solver(std::move(s)), spinning(spinningFriction) {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(),
                                                          &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        addStatic(ground, btVector3(0, -0.5f, 0), btQuaternion(btVector3(1, 0, 0), 0.05f));
        addStatic(wall, btVector3(2, 1, 0), btQuaternion::getIdentity());
        // A column of resting balls, a rolling one, a spinning one, and a fast one
        // thrown into the column and on to the wall.
        for (int i = 0; i < 4; ++i)
            addBall(btVector3(0.5f, 0.12f + 0.241f * static_cast<float>(i), 0.3f),
                    btVector3(0, 0, 0), btVector3(0, 0, 0));
        addBall(btVector3(-1, 0.12f, -1), btVector3(1.5f, 0, 0.4f), btVector3(0, 0, -12));
        addBall(btVector3(-0.5f, 0.5f, 1), btVector3(0, 0, 0), btVector3(0, 30, 5));
        addBall(btVector3(-1.5f, 0.6f, 0.3f), btVector3(9, 1, 0), btVector3(3, 0, 0));
    }

    void addStatic(btCollisionShape& shape, btVector3 at, btQuaternion turn) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &shape);
        info.m_startWorldTransform = btTransform(turn, at);
        info.m_friction = 0.7f;
        info.m_rollingFriction = 0.02f;
        info.m_spinningFriction = spinning;
        info.m_restitution = 0.3f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world->addRigidBody(bodies.back().get());
    }

    void addBall(btVector3 at, btVector3 velocity, btVector3 spin) {
        btVector3 inertia;
        ball.calculateLocalInertia(0.6f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(0.6f, nullptr, &ball, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        info.m_friction = 0.6f;
        info.m_rollingFriction = 0.05f;
        info.m_spinningFriction = spinning;
        info.m_restitution = 0.7f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody& b = *bodies.back();
        b.setLinearVelocity(velocity);
        b.setAngularVelocity(spin);
        b.setActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(&b);
    }

    ~World() {
        for (auto& b : bodies)
            world->removeRigidBody(b.get());
    }

    int contactPoints() const {
        int n = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            n += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
        return n;
    }
};

bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

class ContactSolverSpinning : public ::testing::TestWithParam<float> {};

TEST_P(ContactSolverSpinning, SolvesEveryStepToTheSameBitsAsBulletsOwnSolver) {
    const float spinning = GetParam();
    World bullet(std::make_unique<btSequentialImpulseConstraintSolver>(), spinning);
    auto solver = std::make_unique<eng::detail::ContactSolver>();
    const eng::detail::ContactSolver& counts = *solver;
    World ours(std::move(solver), spinning);
    int stepsWithContacts = 0;
    for (int step = 0; step < 400; ++step) {
        bullet.world->stepSimulation(0.02f, 0);
        ours.world->stepSimulation(0.02f, 0);
        ASSERT_EQ(bullet.contactPoints(), ours.contactPoints()) << "step " << step;
        stepsWithContacts += bullet.contactPoints() > 0;
        for (size_t i = 0; i < bullet.bodies.size(); ++i) {
            const btRigidBody& a = *bullet.bodies[i];
            const btRigidBody& b = *ours.bodies[i];
            ASSERT_TRUE(
                sameBits(a.getWorldTransform().getOrigin(), b.getWorldTransform().getOrigin()))
                << "body " << i << " at step " << step;
            ASSERT_TRUE(sameBits(a.getLinearVelocity(), b.getLinearVelocity()))
                << "body " << i << " at step " << step;
            ASSERT_TRUE(sameBits(a.getAngularVelocity(), b.getAngularVelocity()))
                << "body " << i << " at step " << step;
        }
    }
    // The comparison covered contacts solved by the solver's own passes, each kind of
    // row among them, not free flight or Bullet's fallback.
    EXPECT_GT(stepsWithContacts, 350);
    EXPECT_GT(counts.passes().contactRows, 10000u);
    EXPECT_GT(counts.passes().frictionRows, 10000u);
    EXPECT_GT(counts.passes().rollingRows, 10000u);
    // Spinning rows are left out exactly when they cannot push: one per rolling contact,
    // beside its two rolling rows, which then go through up to ten passes each (fewer
    // when a solve settles early).
    const std::uint64_t dropped = counts.passes().droppedRows;
    if (spinning > 0) {
        EXPECT_EQ(dropped, 0u);
    } else {
        EXPECT_GT(dropped, 1000u);
        EXPECT_LE(counts.passes().rollingRows, dropped * 2 * 10);
        EXPECT_GT(counts.passes().rollingRows, dropped * 2 * 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Friction, ContactSolverSpinning, ::testing::Values(0.015f, 0.0f),
                         [](const ::testing::TestParamInfo<float>& p) {
                             return p.param > 0 ? std::string("WithSpinningFriction")
                                                : std::string("WithoutSpinningFriction");
                         });

}  // namespace
