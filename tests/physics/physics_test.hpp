#pragma once
// A scene with a physics world, run one fixed step per frame (0.02 s frames), and the
// helpers the physics tests share: balls, boxes, and a component that writes down every
// contact event it receives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/scene_test.hpp"

namespace hr::test {

inline constexpr float kStep = 0.02f;

// Writes "enter trigger1", "stay floor", "exit wall" ... (event, other object's name).
class EventLog : public eng::Component {
public:
    std::vector<std::string> events;
    std::vector<eng::Collision> collisions;  // every collision event, in order

    void OnTriggerEnter(eng::Collider& other) override { add("trigger enter", other); }
    void OnTriggerStay(eng::Collider& other) override { add("trigger stay", other); }
    void OnTriggerExit(eng::Collider& other) override { add("trigger exit", other); }
    void OnCollisionEnter(const eng::Collision& c) override { add("enter", *c.collider, &c); }
    void OnCollisionStay(const eng::Collision& c) override { add("stay", *c.collider, &c); }
    void OnCollisionExit(const eng::Collision& c) override { add("exit", *c.collider, &c); }

    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events)
            n += e == event;
        return n;
    }
    // Consecutive repeats folded: "enter x", "stay x" ×3, "exit x" -> enter, stay, exit.
    std::vector<std::string> folded() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (out.empty() || out.back() != e) out.push_back(e);
        return out;
    }

private:
    void add(const char* what, eng::Collider& other, const eng::Collision* c = nullptr) {
        events.push_back(std::string(what) + " " + other.object().name());
        if (c) collisions.push_back(*c);
    }
};

class PhysicsTest : public SceneTest {
protected:
    explicit PhysicsTest(eng::PhysicsSettings settings = {})
        : world(engine.addSystem<eng::PhysicsWorld>(settings)) {
        dynamic_cast<eng::VirtualClock&>(engine.clock()).setFrameSeconds(kStep);
    }

    // Whole frames of exactly one fixed step each.
    void steps(int n) {
        std::uint64_t before = world.stepCount();
        engine.runFrames(n);
        ASSERT_EQ(world.stepCount(), before + static_cast<std::uint64_t>(n));
    }

    eng::Object& ball(const std::string& name, eng::Vec3 at, float radius = 0.12f,
                      float mass = 0.6f) {
        eng::Object& o = engine.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<eng::SphereCollider>(radius);
        o.addComponent<eng::Rigidbody>().setMass(mass);
        o.getComponent<eng::Rigidbody>()->setAngularDrag(0);
        return o;
    }
    eng::Object& box(const std::string& name, eng::Vec3 at, eng::Vec3 size, bool trigger = false) {
        eng::Object& o = engine.createObject(name);
        o.transform().setPosition(at);
        auto& b = o.addComponent<eng::BoxCollider>(size);
        b.setTrigger(trigger);
        return o;
    }
    static eng::Rigidbody& body(eng::Object& o) { return *o.getComponent<eng::Rigidbody>(); }

    eng::PhysicsWorld& world;
};

// Names parameterised cases after their `name` field.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& i) const {
        return i.param.name;
    }
};

inline void expectNear(eng::Vec3 a, eng::Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace hr::test
