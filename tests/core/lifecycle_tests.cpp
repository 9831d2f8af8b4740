// Lifecycle order, activation inside setActive, deferred destroy and weak handles.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::Component;
using eng::Object;
using eng::Ref;

// Where the recorders write. The Lifecycle fixture points it at its own list for the length of a
// test, and while it is null the notifications are dropped.
std::vector<std::string>* g_events = nullptr;

// Writes "<label>:<callback>" for every notification it gets.
struct Recorder : Component {
    std::string label;
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    void add(const char* what) {
        if (g_events) g_events->push_back(label + ":" + what);  // null once the test is over
    }
    void Awake() override { add("Awake"); }
    void OnEnable() override { add("OnEnable"); }
    void Start() override { add("Start"); }
    void FixedUpdate() override { add("FixedUpdate"); }
    void Update() override { add("Update"); }
    void LateUpdate() override { add("LateUpdate"); }
    void OnDisable() override { add("OnDisable"); }
    void OnDestroy() override { add("OnDestroy"); }
};

// Gives a test the engine and step() of SceneTest plus a list of what the recorders were told. The
// tests drive the engine, then compare take() with the exact sequence they expect.
class Lifecycle : public hr::test::SceneTest {
protected:
    Lifecycle() { g_events = &events; }
    // The events list goes before the SceneTest base does. Clearing the pointer here keeps a
    // callback that fires during the base's teardown from writing into a destroyed vector.
    ~Lifecycle() override { g_events = nullptr; }
    // Hands over the events and leaves the list empty, so the next take() shows just what happened
    // since this one.
    std::vector<std::string> take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(Lifecycle, RuntimeComponentWakesAtOnceAndStartsBeforeItsFirstUpdate) {
    Object& o = engine.createObject("a");
    o.addComponent<Recorder>("a");
    // Both callbacks have run before addComponent returned. Start is missing because it waits for
    // a frame.
    EXPECT_EQ(take(), (Events{"a:Awake", "a:OnEnable"}));
    // The first frame at 1/60 s has no fixed step yet (0.0167 < 0.02).
    step();
    EXPECT_EQ(take(), (Events{"a:Start", "a:Update", "a:LateUpdate"}));
    // Two frames make 0.0333 s, which holds one fixed step of 0.02 s. FixedUpdate runs before
    // Update in the same frame.
    step();
    EXPECT_EQ(take(), (Events{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(Lifecycle, BuildScopeDefersAwakeUntilTheWholeBuildIsDone) {
    // A value that Awake cannot produce here, so -1 means that it has not run yet.
    int seenByAwake = -1;
    struct Reads : Component {
        int value = 0;
        int* seen = nullptr;
        void Awake() override { *seen = value; }
    };
    {
        // Awake is held back until this scope ends. Without it Awake would run inside
        // addComponent, where seen is still null and would be written through.
        eng::Engine::BuildScope scope(engine);
        Object& o = engine.createObject("built");
        auto& r = o.addComponent<Reads>();
        r.seen = &seenByAwake;
        r.value = 42;  // set after addComponent, like scene data
        EXPECT_EQ(seenByAwake, -1);
    }
    EXPECT_EQ(seenByAwake, 42);
}

TEST_F(Lifecycle, InactiveObjectWakesAtItsFirstActivationInsideSetActive) {
    Object* parent;
    {
        // The scope lets the panel be switched off before its components wake. Outside a scope
        // they would get Awake and OnEnable as they were added.
        eng::Engine::BuildScope scope(engine);
        parent = &engine.createObject("panel");
        parent->addComponent<Recorder>("p");
        Object& child = engine.createObject("child", parent);
        child.addComponent<Recorder>("c");
        parent->setActive(false);
    }
    // Leaving the scope wakes nothing on an inactive object, and as OnEnable never ran there is no
    // OnDisable either.
    EXPECT_TRUE(take().empty());
    step(3);
    EXPECT_TRUE(take().empty()) << "an inactive object gets nothing";

    parent->setActive(true);  // synchronous, parents before children
    // The parent is finished before the child begins: p gets Awake and OnEnable, then c gets both.
    // Start is still to come, in the next frame.
    EXPECT_EQ(take(), (Events{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
    parent->setActive(false);
    EXPECT_EQ(take(), (Events{"p:OnDisable", "c:OnDisable"}));
    parent->setActive(true);
    EXPECT_EQ(take(), (Events{"p:OnEnable", "c:OnEnable"})) << "Awake runs once";
    // Three frames passed earlier, 0.05 s, which used two fixed steps and left 0.01 s. This frame
    // brings that to 0.0267 s, enough for exactly one more.
    step();  // the fourth frame holds a fixed step
    // A frame goes phase by phase over the objects, not object by object: both Start calls come
    // before either FixedUpdate, and so on.
    EXPECT_EQ(take(), (Events{"p:Start", "c:Start", "p:FixedUpdate", "c:FixedUpdate", "p:Update",
                              "c:Update", "p:LateUpdate", "c:LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentKeepsItsObjectButGetsNoUpdates) {
    Object& o = engine.createObject("a");
    auto& r = o.addComponent<Recorder>("a");
    step();
    take();
    r.setEnabled(false);
    EXPECT_EQ(take(), (Events{"a:OnDisable"}));
    step(2);
    EXPECT_TRUE(take().empty());
    // The component's enabled flag is separate from the object's activity, so switching the object
    // off and on must not bring back a component that was disabled by itself.
    o.setActive(false);
    o.setActive(true);
    EXPECT_TRUE(take().empty()) << "a disabled component stays quiet through reactivation";
    r.setEnabled(true);
    // Enabling takes effect at once and does not repeat Awake.
    EXPECT_EQ(take(), (Events{"a:OnEnable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenReadNone) {
    Object& o = engine.createObject("doomed");
    Object& child = engine.createObject("child", &o);
    auto& rec = o.addComponent<Recorder>("d");
    // The handles do not keep their targets alive; they read as empty once the target is gone. One
    // each for the object, its child and its component.
    Ref<Object> ref = &o;
    Ref<Object> childRef = &child;
    Ref<Recorder> compRef = &rec;
    step();
    take();

    struct Killer : Component {
        Object* victim = nullptr;
        // Has to be noted inside Update, while the victim is marked but still exists. After the
        // frame the lookups would find nothing in any case.
        bool lookupsSkipIt = false;
        void Update() override {
            if (!victim) return;
            engine().destroy(victim);
            lookupsSkipIt =
                engine().find("doomed") == nullptr && victim->getComponent<Recorder>() == nullptr;
            // The object is gone after this frame, so the pointer must not be used in a later
            // Update.
            victim = nullptr;
        }
    };
    // Created after the victim and so updated after it, which is why the recorder still gets its
    // Update in the frame that destroys it.
    auto& k = engine.createObject("killer").addComponent<Killer>();
    k.victim = &o;
    step();  // Killer starts this frame and destroys in its first Update
    EXPECT_TRUE(k.lookupsSkipIt) << "marked objects are skipped by lookups at once";
    // The doomed recorder still ran this frame (created earlier, updated before the killer).
    Events e = take();
    ASSERT_GE(e.size(), 3u);
    // The two teardown callbacks come last, after the frame's ordinary updates, with OnDisable
    // before OnDestroy.
    EXPECT_EQ(e[e.size() - 2], "d:OnDisable");
    EXPECT_EQ(e.back(), "d:OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(compRef);
    // The doomed object and its child are gone; the killer is left.
    EXPECT_EQ(engine.objectCount(), 1);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    Object& o = engine.createObject("a");
    auto& r = o.addComponent<Recorder>("a");
    Ref<Recorder> ref = &r;
    engine.destroy(&r);
    EXPECT_TRUE(ref) << "not before the end of the frame";
    // The mark is acted on at the end of this frame. The component goes and its object stays, now
    // with no components.
    step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
    EXPECT_EQ(o.components().size(), 0u);
}

TEST_F(Lifecycle, SetParentKeepsWorldPlacementAndFollowsParentActivity) {
    Object& a = engine.createObject("a");
    a.transform().setPosition({1, 2, 3});
    a.transform().setLocalScale({2, 2, 2});
    Object& b = engine.createObject("b");
    b.transform().setPosition({5, 5, 5});
    b.setParent(&a);
    // World x stays 5 under a parent at x = 1 with scale 2, so local x becomes (5 - 1) / 2 = 2 and
    // the local scale 1 / 2 = 0.5.
    EXPECT_NEAR(b.transform().position().x, 5, 1e-5);
    EXPECT_NEAR(b.transform().localPosition().x, 2, 1e-5);
    EXPECT_NEAR(b.transform().localScale().x, 0.5f, 1e-6);

    // b is inactive only through its parent; its own flag is untouched, so taking it out from
    // under a makes it active again.
    a.setActive(false);
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_TRUE(b.activeSelf());
    b.setParent(nullptr);
    EXPECT_TRUE(b.activeInHierarchy());

    eng::LogCapture log;
    // Allowed, since b is a root by now. The reverse call that follows is refused with a warning
    // and leaves b without a parent.
    a.setParent(&b);
    b.setParent(&a);  // would make a cycle
    EXPECT_TRUE(log.contains("descendant", eng::LogLevel::Warning));
    EXPECT_EQ(b.parent(), nullptr);
}

TEST_F(Lifecycle, FindByNameAndTagSeesActiveObjectsOnly) {
    Object& ring = engine.createObject("hoop");
    ring.setTag("ring");
    Object& hidden = engine.createObject("hidden");
    hidden.setTag("ring");
    hidden.setActive(false);
    EXPECT_EQ(engine.find("hoop"), &ring);
    EXPECT_EQ(engine.find("hidden"), nullptr);
    EXPECT_EQ(engine.findWithTag("ring"), &ring);
    std::vector<Object*> all;
    engine.findAllWithTag("ring", all);
    // Two objects carry the tag, but the hidden one is left out.
    EXPECT_EQ(all.size(), 1u);
    Object& child = engine.createObject("deep", &hidden);
    EXPECT_EQ(hidden.findChild("deep"), &child) << "child lookup includes inactive";
}

TEST_F(Lifecycle, LayerIsClampedWithAWarning) {
    Object& o = engine.createObject("ball");
    eng::LogCapture log;
    // Layers run from 0 to 31. 8 passes without a warning, 40 becomes 31 and -1 becomes 0, which
    // gives the two warnings counted below.
    o.setLayer(8);
    EXPECT_EQ(o.layer(), 8);
    o.setLayer(40);
    EXPECT_EQ(o.layer(), 31);
    o.setLayer(-1);
    EXPECT_EQ(o.layer(), 0);
    EXPECT_EQ(log.count("layer", eng::LogLevel::Warning), 2);
}

TEST_F(Lifecycle, InstantiateBuildsAFreshCopyEachTimeUnderAParent) {
    int built = 0;
    // The prefab holds a builder function, not a stored object. instantiate runs it for each copy,
    // so two calls build two separate objects.
    eng::Prefab ball("Ball", [&](eng::Engine& e) -> Object& {
        ++built;
        Object& o = e.createObject("Ball");
        o.transform().setLocalPosition({1, 0, 0});
        o.addComponent<Recorder>("ball");
        return o;
    });
    Object& rack = engine.createObject("rack");
    rack.transform().setPosition({0, 3, 0});
    Object& a = engine.instantiate(ball, &rack);
    Object& b = engine.instantiate(ball);
    EXPECT_EQ(built, 2);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.parent(), &rack);
    // The builder's local position (1, 0, 0) is kept under the rack at y = 3, giving world y = 0 +
    // 3. This differs from setParent, which keeps the world position and changes the local one.
    EXPECT_NEAR(a.transform().position().y, 3, 1e-6) << "keeps its local placement";
    // Each copy is awake by the time instantiate returns, the first one completely before the
    // second is built.
    EXPECT_EQ(take(), (Events{"ball:Awake", "ball:OnEnable", "ball:Awake", "ball:OnEnable"}));
}

TEST_F(Lifecycle, ComponentsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            // Spawns once; without the guard there would be another object on every frame.
            if (done) return;
            done = true;
            engine().createObject("spawned").addComponent<Recorder>("s");
        }
    };
    engine.createObject("spawner").addComponent<Spawner>();
    step();
    // The new recorder wakes inside the spawner's Update but gets no Start, Update or LateUpdate
    // in that frame.
    EXPECT_EQ(take(), (Events{"s:Awake", "s:OnEnable"}));
    step();
    EXPECT_EQ(take(), (Events{"s:Start", "s:FixedUpdate", "s:Update", "s:LateUpdate"}));
}

TEST_F(Lifecycle, MessagesReachEveryComponentOfTheNamedObject) {
    struct Listener : Component {
        std::string got;
        bool OnMessage(std::string_view name, std::string_view payload) override {
            // The return value says whether the message was taken. sendMessage passes that on, so
            // an unknown message and an unknown object both give false.
            if (name != "OnMessageTest") return false;
            // The payload is a view, so it is copied to outlast the call.
            got = std::string(payload);
            return true;
        }
    };
    auto& l = engine.createObject("Bridge").addComponent<Listener>();
    EXPECT_TRUE(engine.sendMessage("Bridge", "OnMessageTest", "25"));
    EXPECT_EQ(l.got, "25");
    EXPECT_FALSE(engine.sendMessage("Bridge", "OnMessageOther", "x"));
    EXPECT_FALSE(engine.sendMessage("Nobody", "OnMessageTest", "x"));
}

// Plain components (no per-frame callbacks of their own) are passed over, and that must
// never cost a component that has them a call: not before, not after others around it
// are destroyed and the engine's list closes up, not for one added later.
TEST_F(Lifecycle, EveryOverriddenPerFrameCallbackRunsAmongPlainComponents) {
    // Overrides nothing, so it has no per-frame work and can be passed over.
    struct Plain : Component {};
    struct OnlyUpdate : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    std::vector<Object*> plain;
    std::vector<Recorder*> recorders;
    // Plain and recording objects alternate, so skipping one kind by mistake would disturb its
    // neighbours.
    for (int i = 0; i < 6; ++i) {
        plain.push_back(&engine.createObject("plain"));
        plain.back()->addComponent<Plain>();
        recorders.push_back(&engine.createObject("rec").addComponent<Recorder>(std::to_string(i)));
    }
    auto& only = engine.createObject("only").addComponent<OnlyUpdate>();
    // Counts by suffix. The colon matters: without it "Update" would also match "3:LateUpdate" and
    // "3:FixedUpdate".
    auto countOf = [&](const std::string& what) {
        int n = 0;
        for (const auto& e : events)
            n += e.ends_with(":" + what);
        return n;
    };
    step();
    take();
    step(3);
    // Six recorders times three frames. The step before was cleared from the events by take().
    EXPECT_EQ(countOf("Update"), 18);
    EXPECT_EQ(countOf("LateUpdate"), 18);
    EXPECT_GE(countOf("FixedUpdate"), 6);
    // Not reset by take(), so the first step counts too: 1 + 3.
    EXPECT_EQ(only.updates, 4);
    // Destroy the plain ones and every other recorder: the list closes up.
    for (Object* o : plain)
        engine.destroy(o);
    // Removes the objects of recorders 0, 2 and 4 and leaves 1, 3 and 5.
    for (int i = 0; i < 6; i += 2)
        engine.destroy(&recorders[static_cast<size_t>(i)]->object());
    // Destruction happens at the end of this frame, so "late" below joins a list that has already
    // closed up.
    step();
    take();
    engine.createObject("late").addComponent<Recorder>("late");
    step();
    take();
    step(2);
    for (const char* label : {"1", "3", "5", "late"}) {
        SCOPED_TRACE(label);
        const std::string who = std::string(label) + ":";
        int updates = 0, lates = 0;
        for (const auto& e : events) {
            updates += e == who + "Update";
            lates += e == who + "LateUpdate";
        }
        EXPECT_EQ(updates, 2);
        EXPECT_EQ(lates, 2);
    }
    // Four from before, one for each of the two single steps, and two more: 4 + 1 + 1 + 2.
    EXPECT_EQ(only.updates, 8);
}

}  // namespace
