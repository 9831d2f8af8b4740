// The ball's own rules: basket detection through the two trigger volumes, what a basket
// is worth, misses, and its contact sounds. Contacts are handed to the ball directly, as
// the physics world would, so each sequence is exact.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/scenes/startup_scene.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using hoop::TalBall;

// Builds one ball and one object for each thing it can meet, then calls the ball's contact
// handlers directly. No test here steps the engine, so each contact happens exactly when a helper
// is called.
class BallRules : public hr::test::SceneTest {
protected:
    BallRules() {
        // The systems are added first, before any object with a body, collider or audio source is
        // created.
        engine.addSystem<eng::PhysicsWorld>();
        engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        {
            // The braces end this scope before the test's own objects are made, so it covers only
            // the persistent services.
            eng::Engine::BuildScope scope(engine);
            hoop::buildPersistentServices(engine);
        }
        trigger1 = &volume("trigger1");
        trigger2 = &volume("trigger2");
        playZone = &volume("PlayZone");
        deadZone = &volume("deadZone_below");
        // volume() sets no tag, so the dead zone is given its own here.
        deadZone->setTag("deadZone");
        ringObject = &solid("Ring", "ring");
        floorObject = &solid("Floor", "floor");

        eng::Object& b = engine.createObject("Basketball");
        b.setTag("Basketball");
        b.transform().setPosition({0, 5, 0});
        // Keeps the ball's speed under the test's control; the contact sound is derived from it.
        b.addComponent<eng::Rigidbody>().setUseGravity(false);
        b.addComponent<eng::SphereCollider>(0.2f);
        b.addComponent<eng::AudioSource>();
        ball = &b.addComponent<TalBall>();
        ball->clear = true;
        // The events belong to the class and not to this ball, so the ids are kept in order to
        // take the listeners off again.
        listener = TalBall::OnBallIn.add([this](int s) { baskets.push_back(s); });
        failListener = TalBall::OnFail.add([this] { ++fails; });
    }
    // Both listeners capture `this`. Left in place, they would be called in a later test with a
    // fixture that no longer exists.
    ~BallRules() override {
        TalBall::OnBallIn.remove(listener);
        TalBall::OnFail.remove(failListener);
    }

    eng::Object& volume(const char* name) {
        eng::Object& o = engine.createObject(name);
        o.transform().setPosition({0, -50, 0});  // far away: only the direct calls count
        o.addComponent<eng::BoxCollider>().setTrigger(true);
        return o;
    }
    // Unlike volume(), the collider is not a trigger and the tag is set, as these objects are
    // reported through OnCollisionEnter.
    eng::Object& solid(const char* name, const char* tag) {
        eng::Object& o = engine.createObject(name);
        o.setTag(tag);
        o.transform().setPosition({0, -60, 0});
        o.addComponent<eng::BoxCollider>();
        return o;
    }
    // The collider is dereferenced unchecked, so pass only objects made by volume() or solid(),
    // which both add one.
    void enter(eng::Object& v) { ball->OnTriggerEnter(*v.getComponent<eng::Collider>()); }
    void leave(eng::Object& v) { ball->OnTriggerExit(*v.getComponent<eng::Collider>()); }
    // Fills in just the object and its collider; everything else in the contact keeps its default.
    void touch(eng::Object& o) {
        eng::Collision c;
        c.object = &o;
        c.collider = o.getComponent<eng::Collider>();
        ball->OnCollisionEnter(c);
    }

    TalBall* ball = nullptr;
    eng::Object *trigger1, *trigger2, *playZone, *deadZone, *ringObject, *floorObject;
    std::vector<int> baskets;
    int fails = 0;
    eng::ListenerId listener = 0, failListener = 0;
};

TEST_F(BallRules, BasketSequencesAndWhatTheyAreWorth) {
    struct Case {
        const char* name;
        std::vector<std::string>
            steps;  // +t1 enter trigger1, -t2 leave trigger2, ring: touch the ring
        std::vector<int> baskets;
    };
    // A clean basket is worth 3 and one after a ring contact 2, even if that contact came before
    // trigger1. In the third row the second basket is worth 3 again without a reset, so the rim
    // mark must end with the basket it counted for. Leaving trigger1 early cancels nothing.
    const Case cases[] = {
        {"clean", {"+t1", "+t2", "-t2"}, {3}},
        {"off the rim", {"+t1", "ring", "+t2", "-t2"}, {2}},
        {"rim, then a clean one", {"+t1", "ring", "+t2", "-t2", "+t1", "+t2", "-t2"}, {2, 3}},
        {"out of trigger1 and back in", {"+t1", "-t1", "+t2", "-t2"}, {3}},
        {"leaving trigger2 alone", {"-t2"}, {}},
        {"from below first: blocked for good", {"+t2", "-t2", "+t1", "+t2", "-t2"}, {}},
        {"touching the ring before the throw", {"ring", "+t1", "+t2", "-t2"}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ball is shared by all rows, and "blocked for good" lasts until this reset. Without
        // it the last row would inherit the block and score nothing.
        ball->ResetBall();
        baskets.clear();
        for (const std::string& s : c.steps) {
            // A step that matches none of these names is skipped silently, so a misspelt one looks
            // like a contact that had no effect.
            if (s == "+t1") enter(*trigger1);
            if (s == "-t1") leave(*trigger1);
            if (s == "+t2") enter(*trigger2);
            if (s == "-t2") leave(*trigger2);
            if (s == "ring") touch(*ringObject);
        }
        EXPECT_EQ(baskets, c.baskets);
    }
}

TEST_F(BallRules, SecondFloorContactMissesOnceAndNeverAfterAGoal) {
    // The first contact only marks the ball as floored, the second raises the miss, and the third
    // must add nothing.
    touch(*floorObject);
    EXPECT_TRUE(ball->floored);
    EXPECT_EQ(fails, 0);
    touch(*floorObject);
    touch(*floorObject);
    EXPECT_EQ(fails, 1) << "raised once; failed stays set";

    // The failed mark is cleared here. Otherwise it would hold back a second miss by itself and
    // the goal would prove nothing.
    ball->ResetBall();
    ball->SetGoaled();
    touch(*floorObject);
    touch(*floorObject);
    EXPECT_EQ(fails, 1) << "a goaled ball is not missed";

    ball->ResetBall();
    // One contact is enough here, unlike the floor. `fails` runs on through the whole test, so
    // this takes it from 1 to 2.
    enter(*deadZone);
    EXPECT_EQ(fails, 2) << "a dead zone is a miss";
}

TEST_F(BallRules, FloorEndsTheFlightAndClearsSpecial) {
    ball->shoot();
    EXPECT_TRUE(ball->IsShooting());
    // Set by hand after the throw, so the floor contact is what has to clear it.
    ball->special = true;
    touch(*floorObject);
    EXPECT_FALSE(ball->IsShooting());
    EXPECT_FALSE(ball->special);
}

TEST_F(BallRules, ContactSoundFollowsSpeedAndTheSwitch) {
    auto* rb = ball->object().getComponent<eng::Rigidbody>();
    auto* out = ball->object().getComponent<eng::AudioSource>();
    struct Case {
        float speed, pitch, volumeScale;
    };
    // Speed clamped to 0..15: pitch 1.15 - s/50, volume scale s * 0.25.
    for (Case c : {Case{0, 1.15f, 0}, Case{10, 0.95f, 2.5f}, Case{20, 0.85f, 3.75f}}) {
        // The third case checks the clamp: 20 counts as 15, giving pitch 1.15 - 0.3 = 0.85 and
        // volume scale 15 * 0.25 = 3.75.
        rb->setVelocity({0, 0, c.speed});
        touch(*ringObject);
        EXPECT_NEAR(out->lastStart().pitch, c.pitch, 1e-5) << c.speed;
        EXPECT_NEAR(out->lastStart().volumeScale, c.volumeScale, 1e-5) << c.speed;
        EXPECT_TRUE(out->lastStart().oneShot);
        EXPECT_FLOAT_EQ(out->lastStart().volume, 1);
    }
    hoop::TalGameConfig::s_Instance->SaveAudioPrefs(0);
    // Switching sound off mutes it but does not skip the playback, so the test counts starts as
    // well as reading the volume.
    auto before = out->startCount();
    touch(*floorObject);
    EXPECT_EQ(out->startCount(), before + 1) << "still played";
    EXPECT_FLOAT_EQ(out->lastStart().volume, 0) << "at volume 0";
    // Any clip from the floor list is accepted, so the test does not depend on which one is
    // picked.
    ASSERT_TRUE(std::find(hoop::TalSoundController::data->ballImpactFloor.begin(),
                          hoop::TalSoundController::data->ballImpactFloor.end(),
                          out->lastStart().clip) !=
                hoop::TalSoundController::data->ballImpactFloor.end());
}

TEST_F(BallRules, TheThrowWhooshIsTheSecondClip) {
    auto* out = ball->object().getComponent<eng::AudioSource>();
    ball->shoot();
    // at() throws if there are fewer than two clips, so a short list fails the test instead of
    // being read out of bounds.
    EXPECT_EQ(out->lastStart().clip, hoop::TalSoundController::data->ballWoofs.at(1));
    EXPECT_FLOAT_EQ(out->lastStart().volumeScale, 1);
}

TEST_F(BallRules, ListenersMayLeaveWhileABasketIsReported) {
    int calls = 0;
    // Declared before the lambda, which captures it by reference: the id is known only once add
    // has returned, well before the first basket is reported.
    eng::ListenerId self = 0;
    self = TalBall::OnBallIn.add([&](int) {
        ++calls;
        // Removes the listener while the event is still calling its listeners. The others must
        // keep being called, in this round and in later ones.
        TalBall::OnBallIn.remove(self);
    });
    enter(*trigger1);
    enter(*trigger2);
    leave(*trigger2);
    enter(*trigger1);
    enter(*trigger2);
    leave(*trigger2);
    EXPECT_EQ(calls, 1);
    // The fixture's own listener got both baskets, so the one that left took nobody else with it.
    EXPECT_EQ(baskets, (std::vector<int>{3, 3}));
}

}  // namespace
