// A ball against a trigger box: the world's own routine against Bullet's
// btSphereBoxCollisionAlgorithm, which it stands in for. Both run on the same placements
// (seeded, round turned boxes of many sizes: centres deep inside, just inside a face,
// near edges and corners, just outside within the contact threshold, well away), with
// the pair made either way round, and must leave the same point in their manifolds, bit
// for bit: the distance decides when a ball enters and leaves a trigger.
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include "engine/physics/detail/sphere_box.hpp"

namespace {

bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}
bool sameBits(btScalar a, btScalar b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One dispatcher for every case (its configuration sets up sizeable pools).
btCollisionDispatcher& dispatcher() {
    static btDefaultCollisionConfiguration config;
    static btCollisionDispatcher d(&config);
    return d;
}

struct Pair {
    btSphereShape sphere{0.185f};
    btBoxShape box;
    btCollisionObject ball, volume;

    Pair(btVector3 half, const btTransform& boxAt, const btVector3& centre) : box(half) {
        ball.setCollisionShape(&sphere);
        ball.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
        volume.setCollisionShape(&box);
        volume.setWorldTransform(boxAt);
        volume.setCollisionFlags(volume.getCollisionFlags() |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }

    // The manifold one algorithm leaves after one test, the pair made ball first or box
    // first; null when it made none.
    template <class Make>
    const btPersistentManifold* run(bool ballFirst, Make make) {
        btCollisionObjectWrapper ballWrap(nullptr, &sphere, &ball, ball.getWorldTransform(), -1,
                                          -1);
        btCollisionObjectWrapper boxWrap(nullptr, &box, &volume, volume.getWorldTransform(), -1,
                                         -1);
        const btCollisionObjectWrapper* w0 = ballFirst ? &ballWrap : &boxWrap;
        const btCollisionObjectWrapper* w1 = ballFirst ? &boxWrap : &ballWrap;
        btCollisionAlgorithmConstructionInfo ci;
        ci.m_dispatcher1 = &dispatcher();
        ci.m_manifold = nullptr;
        algorithm.reset(make(ci, w0, w1, !ballFirst));
        btManifoldResult result(w0, w1);
        btDispatcherInfo info;
        algorithm->processCollision(w0, w1, info, &result);
        btManifoldArray manifolds;
        algorithm->getAllContactManifolds(manifolds);
        return manifolds.size() ? manifolds[0] : nullptr;
    }

    // Room for either algorithm (as the dispatcher's pool gives them), destroyed before it.
    alignas(16) unsigned char ours[sizeof(eng::detail::SphereBoxAlgorithm)];
    alignas(16) unsigned char bullets[sizeof(btSphereBoxCollisionAlgorithm)];
    struct Deleter {
        void operator()(btCollisionAlgorithm* a) const { a->~btCollisionAlgorithm(); }
    };
    std::unique_ptr<btCollisionAlgorithm, Deleter> algorithm;
};

struct Outcome {
    int points = 0;
    btScalar distance = 0;
    btVector3 normalOnBox{0, 0, 0}, onBox{0, 0, 0}, onBall{0, 0, 0};
};

// The point as seen from the box and the ball, whichever body the manifold put first.
Outcome read(const btPersistentManifold* m, const btCollisionObject& ball) {
    Outcome o;
    if (!m) return o;
    o.points = m->getNumContacts();
    if (o.points == 0) return o;
    const btManifoldPoint& p = m->getContactPoint(0);
    const bool ballFirst = m->getBody0() == &ball;
    o.distance = p.getDistance();
    o.normalOnBox = ballFirst ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
    o.onBox = ballFirst ? p.getPositionWorldOnB() : p.getPositionWorldOnA();
    o.onBall = ballFirst ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
    return o;
}

// Both routines on one placement; returns whether they touched.
bool expectSame(btVector3 half, const btTransform& boxAt, const btVector3& centre,
                const std::string& what) {
    bool touched = false;
    for (bool ballFirst : {true, false}) {
        Pair bullet(half, boxAt, centre);
        Outcome expected =
            read(bullet.run(ballFirst,
                            [&](auto& ci, auto* w0, auto* w1, bool swapped) {
                                return new (bullet.bullets)
                                    btSphereBoxCollisionAlgorithm(nullptr, ci, w0, w1, swapped);
                            }),
                 bullet.ball);
        Pair ours(half, boxAt, centre);
        Outcome got = read(ours.run(ballFirst,
                                    [&](auto& ci, auto* w0, auto* w1, bool swapped) {
                                        return new (ours.ours) eng::detail::SphereBoxAlgorithm(
                                            nullptr, ci, w0, w1, swapped, /*trigger=*/true);
                                    }),
                           ours.ball);
        const std::string where = what + (ballFirst ? ", ball first" : ", box first");
        EXPECT_EQ(got.points, expected.points) << where;
        if (got.points != expected.points || expected.points == 0) continue;
        touched = true;
        EXPECT_TRUE(sameBits(got.distance, expected.distance))
            << where << ": " << got.distance << " against " << expected.distance;
        EXPECT_TRUE(sameBits(got.normalOnBox, expected.normalOnBox)) << where;
        EXPECT_TRUE(sameBits(got.onBox, expected.onBox)) << where;
        EXPECT_TRUE(sameBits(got.onBall, expected.onBall)) << where;
    }
    return touched;
}

TEST(TriggerSphereBox, LeavesTheSamePointAsBulletsOwnTest) {
    std::mt19937 rng(20261225);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.05f, 3);
    int touched = 0, inside = 0;
    for (int i = 0; i < 3000; ++i) {
        const btVector3 half(size(rng), size(rng), size(rng));
        btQuaternion turn(btVector3(unit(rng), unit(rng), unit(rng) + 1.5f), unit(rng) * 3);
        if (i % 4 == 0) turn = btQuaternion::getIdentity();  // upright, as the court's are
        const btTransform boxAt(turn, btVector3(unit(rng), unit(rng) + 2, unit(rng)));
        // Round the box: its surface pushed out or pulled in by up to a ball and a half.
        btVector3 local(unit(rng) * half.x(), unit(rng) * half.y(), unit(rng) * half.z());
        const int axis = i % 3;
        const btScalar reach = half[axis] + unit(rng) * 0.28f;
        local[axis] = (local[axis] < 0 ? -1 : 1) * reach;
        if (i % 7 == 0) local *= 0.3f;          // deep inside
        if (i % 11 == 0) local = half * 1.02f;  // near a corner
        const btVector3 centre = boxAt(local);
        inside += std::fabs(local.x()) < half.x() && std::fabs(local.y()) < half.y() &&
                  std::fabs(local.z()) < half.z();
        touched += expectSame(half, boxAt, centre, "case " + std::to_string(i));
        if (HasFailure()) return;
    }
    // The placements covered balls inside, touching and apart.
    EXPECT_GT(inside, 500);
    EXPECT_GT(touched, 1500);
    EXPECT_LT(touched, 2900);
}

}  // namespace
