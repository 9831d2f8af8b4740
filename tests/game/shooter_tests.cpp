// The hold-to-charge shooter on a small rig, headless: the charge, the press and the
// click, the throw at the "fire" clip's release event, the net slots and the button.
// Balls float (no gravity) so only the shooter moves them; frames are 1/60 s.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animation.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/ball/player.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/ball/tal_shooter.hpp"
#include "game/ball/tal_ui_button.hpp"
#include "game/scenes/startup_scene.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::Vec3;
using hoop::Player;
using hoop::TalBall;
using hoop::TalShooter;

constexpr float kAim = 0.5f;      // length of "aim"
constexpr float kRelease = 0.3f;  // the release event, into "fire"
constexpr float kOver = 0.5f;     // the end event, into "fire"
const Vec3 kThrowForce{0.2f, 3, 2};

eng::Prefab floatingBall() {
    return eng::Prefab("Basketball", [](eng::Engine& e) -> eng::Object& {
        eng::Object& ball = e.createObject("Basketball");
        ball.setTag("Basketball");
        ball.addComponent<eng::Rigidbody>().setUseGravity(false);
        ball.addComponent<eng::SphereCollider>(0.185f);
        ball.addComponent<eng::AudioSource>();
        ball.addComponent<TalBall>();
        return ball;
    });
}

// Sees the release event after the Player (it is added after it) and notes where the hand
// was at that moment.
struct ReleaseProbe : eng::Component {
    eng::Ref<eng::Object> hand;
    Vec3 handAtRelease{};
    bool OnMessage(std::string_view name, std::string_view) override {
        if (name == "shootEndEvent" && hand) handAtRelease = hand->transform().position();
        return false;
    }
};

class Shooter : public hr::test::SceneTest {
protected:
    Shooter() {
        engine.addSystem<eng::PhysicsWorld>();
        engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        {
            eng::Engine::BuildScope scope(engine);
            hoop::buildPersistentServices(engine);
        }
        eng::Object& hoopObject = engine.createObject("Hoop");
        hoopObject.transform().setPosition({0, 5, 4});
        hoop = &hoopObject;
        eng::Object& netObject = engine.createObject("Net", &hoopObject);
        net = &netObject.addComponent<eng::Cloth>();
        net->buildTube({});

        eng::Object& root = engine.createObject("Thrower");
        root.transform().setPosition({0, 2, 0});
        eng::Object& man = engine.createObject("Man", &root);
        eng::Object& arm = engine.createObject("Arm", &man);
        eng::Object& hand = engine.createObject("Hand", &arm);
        hand.transform().setLocalPosition({0.3f, 1, 0.1f});
        anim = &man.addComponent<eng::Animation>();
        anim->addClip(
            eng::ClipBuilder("aim").rotation("Arm", {{0, {0, 0, 0}}, {kAim, {-20, 0, 0}}}).build());
        anim->addClip(eng::ClipBuilder("fire")
                          .rotation("Arm", {{0, {-20, 0, 0}}, {kOver, {10, 0, 0}}})
                          .event(kRelease, "shootEndEvent")
                          .event(kOver, "animOver")
                          .build());
        anim->state("fire")->setSpeed(3);  // Player's start sets every clip back to 1
        player = &man.addComponent<Player>();
        player->ballPoint = &hand;
        player->hoopPoint = &hoopObject;
        probe = &man.addComponent<ReleaseProbe>();
        probe->hand = &hand;
        thrower = &root;

        eng::Object& s = engine.createObject("Shooter");
        shooter = &s.addComponent<TalShooter>();
        shooter->ballTemplate = floatingBall();
        shooter->player = &man;
        shooter->net = net;
        shooter->throwForce = kThrowForce;
        step(1);  // starts: the rack
    }

    eng::Object& ball(int i) { return *shooter->balls.at(static_cast<size_t>(i)); }
    TalBall& tal(int i) { return *ball(i).getComponent<TalBall>(); }
    eng::Rigidbody& body(int i) { return *ball(i).getComponent<eng::Rigidbody>(); }
    eng::Transform& hand() { return player->ballPoint->transform(); }
    // Makes ball i ready and lets the shooter pick it.
    void readyAndPick(int i) {
        tal(i).isReady = true;
        step(1);
        ASSERT_EQ(shooter->currentBall.get(), &ball(i));
    }
    // Frames until the release event has thrown (the hand is empty again).
    void runToRelease() {
        ASSERT_TRUE(runUntil([&] { return !player->currentBall; }, 600));
    }
    // The impulse the thrower gives at `power`: throwForce turned from the hand to the hoop.
    Vec3 expectedVelocity(float power) {
        Vec3 d = hoop->transform().position() - probe->handAtRelease;
        float yaw = std::atan2(d.x, d.z) * eng::kRad2Deg;
        return eng::Quat::euler(0, yaw, 0) * (kThrowForce * power);
    }
    static float growth(float seconds) { return (2.8f - 2.0f) / 0.36f * seconds; }

    eng::Object* hoop = nullptr;
    eng::Object* thrower = nullptr;
    eng::Cloth* net = nullptr;
    eng::Animation* anim = nullptr;
    Player* player = nullptr;
    ReleaseProbe* probe = nullptr;
    TalShooter* shooter = nullptr;
};

void expectNear(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(Shooter, StartsAsTheSceneShooterWithFourBallsAndTenEmptyNetSlots) {
    EXPECT_EQ(TalShooter::shooter, shooter);
    ASSERT_EQ(shooter->balls.size(), 4u);
    const float xs[] = {-0.47f, -0.03f, 0.41f, 0.85f};
    for (int i = 0; i < 4; ++i) {
        expectNear(ball(i).transform().position(), {xs[i], 2.4f, 1.22f}, 1e-5f);
        EXPECT_EQ(ball(i).layer(), 8);
        EXPECT_EQ(ball(i).transform().parent(), nullptr);
    }
    ASSERT_EQ(shooter->colPair.size(), 10u);
    for (const auto& pair : shooter->colPair)
        EXPECT_FALSE(pair.first);        // the rack's colliders are not handed to the net
    EXPECT_FALSE(shooter->currentBall);  // none ready
}

TEST_F(Shooter, FourBallsNoneReadyPressesDoNothing) {
    for (int press = 0; press < 3; ++press) {
        shooter->shootBtnClickStart();
        step(10);
    }
    EXPECT_FALSE(shooter->shootStart);
    EXPECT_FALSE(player->isShoot());
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(shooter->colPair[0].first);
}

TEST_F(Shooter, TheFirstReadyBallInRackOrderIsPickedAndHeldStill) {
    tal(2).isReady = true;
    tal(3).isReady = true;
    step(1);
    EXPECT_EQ(shooter->currentBall.get(), &ball(2));
    EXPECT_TRUE(body(2).isKinematic());
    EXPECT_FALSE(body(3).isKinematic());
    tal(0).isReady = true;  // an earlier ball now ready: the pick stays until the throw
    step(1);
    EXPECT_EQ(shooter->currentBall.get(), &ball(2));
}

struct ChargeCase {
    std::string name;
    double frameSeconds;
    float timeScale;
};

class Charge : public Shooter, public testing::WithParamInterface<ChargeCase> {};

TEST_P(Charge, GrowsEachFrameByItsShareOfTheRateAndPassesMaxPower) {
    const ChargeCase& c = GetParam();
    dynamic_cast<eng::VirtualClock&>(engine.clock()).setFrameSeconds(c.frameSeconds);
    engine.time().setTimeScale(c.timeScale);
    readyAndPick(0);
    shooter->shootBtnClickStart();
    EXPECT_TRUE(shooter->shootStart);
    EXPECT_FLOAT_EQ(shooter->power, 2.0f);

    float gameSeconds = 0;
    while (gameSeconds < kAim) {  // "aim" plays; the release is later still
        const float before = shooter->power;
        step(1);
        const float dt = engine.time().deltaTime();
        gameSeconds += dt;
        ASSERT_NEAR(shooter->power - before, growth(dt), 1e-5f) << "at " << gameSeconds;
        expectNear(player->shootForce, kThrowForce * shooter->power, 1e-5f);
    }
    EXPECT_NEAR(shooter->power, 2.0f + growth(gameSeconds), 1e-3f);
    EXPECT_GT(shooter->power, shooter->maxPower);  // no upper bound
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Charge,
                         testing::Values(ChargeCase{"Sixty", 1.0 / 60, 1},
                                         ChargeCase{"Thirty", 1.0 / 30, 1},
                                         ChargeCase{"HundredTwenty", 1.0 / 120, 1},
                                         ChargeCase{"PlaySpeed", 1.0 / 60, 1.4f}),
                         hr::test::CaseName{});

TEST_F(Shooter, TimeScaleZeroHoldsTheChargeAndTheThrow) {
    readyAndPick(0);
    shooter->shootBtnClickStart();
    step(6);
    const float held = shooter->power;
    engine.time().setTimeScale(0);
    step(120);
    EXPECT_FLOAT_EQ(shooter->power, held);
    EXPECT_TRUE(anim->isPlaying("aim"));
    EXPECT_EQ(player->currentBall.get(), &ball(0));
}

TEST_F(Shooter, HoldingThroughTheThrowReleasesWithTheChargeOfTheWholeHold) {
    readyAndPick(0);
    EXPECT_FLOAT_EQ(anim->state("fire")->speed(), 1);  // set back at the Player's start
    shooter->shootBtnClickStart();
    EXPECT_EQ(ball(0).transform().parent(), &hand());  // in the hand
    EXPECT_TRUE(player->isShoot());
    runToRelease();
    // Released by the event: charging stops there, at the charge of kAim + kRelease.
    EXPECT_FALSE(shooter->shootStart);
    const float power = shooter->power;
    EXPECT_NEAR(power, 2.0f + growth(kAim + kRelease), 0.05f);
    EXPECT_GT(power, shooter->maxPower);
    EXPECT_EQ(ball(0).transform().parent(), nullptr);
    EXPECT_FALSE(body(0).isKinematic());
    EXPECT_FALSE(tal(0).isReady);
    EXPECT_FALSE(shooter->currentBall);
    expectNear(body(0).velocity(), expectedVelocity(power), 1e-3f);

    shooter->shootBtnClickEnd();  // the click after the release changes nothing
    step(1);
    EXPECT_FLOAT_EQ(shooter->power, power);
    expectNear(body(0).velocity(), expectedVelocity(power), 1e-3f);
}

TEST_F(Shooter, TheClickStopsTheChargeAndTheThrowUsesIt) {
    readyAndPick(0);
    shooter->shootBtnClickStart();
    step(6);  // 0.1 s
    shooter->shootBtnClickEnd();
    EXPECT_FALSE(shooter->shootStart);
    const float clicked = shooter->power;
    EXPECT_NEAR(clicked, 2.0f + growth(0.1f), 1e-4f);
    runToRelease();
    EXPECT_FLOAT_EQ(shooter->power, clicked);
    expectNear(body(0).velocity(), expectedVelocity(clicked), 1e-3f);
}

TEST_F(Shooter, AClickWithoutACurrentBallDoesNothing) {
    readyAndPick(0);
    shooter->shootBtnClickStart();
    runToRelease();              // the hand and the shooter are empty; charging ended
    shooter->shootStart = true;  // as if charging: only a current ball lets the click end it
    shooter->shootBtnClickEnd();
    EXPECT_TRUE(shooter->shootStart);
}

TEST_F(Shooter, APressDuringTheThrowIsIgnoredUntilItsEndEvent) {
    tal(1).isReady = true;
    readyAndPick(0);
    shooter->shootBtnClickStart();
    runToRelease();
    step(1);  // the next ready ball is picked at once
    ASSERT_EQ(shooter->currentBall.get(), &ball(1));
    ASSERT_TRUE(player->isShoot());  // "fire" runs on to animOver

    const float power = shooter->power;
    shooter->shootBtnClickStart();
    EXPECT_FALSE(shooter->shootStart);
    EXPECT_FLOAT_EQ(shooter->power, power);
    EXPECT_EQ(ball(1).transform().parent(), nullptr);  // not taken into the hand

    ASSERT_TRUE(runUntil([&] { return !player->isShoot(); }, 600));
    EXPECT_FALSE(anim->isPlaying());
    shooter->shootBtnClickStart();  // after animOver the press throws again
    EXPECT_TRUE(shooter->shootStart);
    EXPECT_EQ(ball(1).transform().parent(), &hand());
    EXPECT_TRUE(anim->isPlaying("aim"));
}

TEST_F(Shooter, TheThrowTurnsTowardTheHoopWhereverItHasSlid) {
    const eng::Quat heading = thrower->transform().rotation();
    for (float x : {-1.5f, 0.0f, 0.9f, 2.5f}) {
        for (int i = 0; i < 4; ++i)
            tal(i).isReady = false;
        ASSERT_TRUE(runUntil([&] { return !player->isShoot(); }, 600));
        readyAndPick(0);
        shooter->shootBtnClickStart();
        step(3);
        hoop->transform().setPosition({x, 5, 4});  // slides during the throw
        runToRelease();
        const Vec3 v = body(0).velocity();
        const Vec3 d = hoop->transform().position() - probe->handAtRelease;
        // Horizontally along the hand-to-hoop line, but for throwForce's own sideways x.
        const float along = (v.x * d.x + v.z * d.z) / std::hypot(d.x, d.z);
        const float side = (v.x * d.z - v.z * d.x) / std::hypot(d.x, d.z);
        EXPECT_NEAR(along, kThrowForce.z * shooter->power, 1e-3f) << "hoop at " << x;
        EXPECT_NEAR(side, kThrowForce.x * shooter->power, 1e-3f) << "hoop at " << x;
        EXPECT_NEAR(v.y, kThrowForce.y * shooter->power, 1e-3f);
        expectNear(v, expectedVelocity(shooter->power), 1e-3f);
        // The thrower itself turned once, when it started.
        EXPECT_LT(eng::angleBetween(thrower->transform().rotation(), heading), 1e-3f);
    }
}

TEST_F(Shooter, TheThrowerTurnsAboutTheVerticalTowardTheHoopWhenItStarts) {
    // A second thrower whose parent is tilted a little, facing a hoop off to the right.
    eng::Object& root = engine.createObject("Tilted");
    root.transform().setPosition({-3, 2, 0});
    eng::Object& man = engine.createObject("Man", &root);
    eng::Object& hand = engine.createObject("Hand", &man);
    auto& p = man.addComponent<Player>();
    p.ballPoint = &hand;
    p.hoopPoint = hoop;
    step(1);
    Vec3 f = root.transform().forward();
    Vec3 d = hoop->transform().position() - root.transform().position();
    EXPECT_NEAR(std::atan2(f.x, f.z), std::atan2(d.x, d.z), 1e-4f);
    EXPECT_NEAR(f.y, 0, 1e-5f);  // an upright parent stays upright
}

TEST_F(Shooter, NetSlotsTakeTheFirstFreeOrInactiveSlotAndNoMoreThanTen) {
    std::vector<eng::Object*> owners;
    auto collider = [&](const std::string& name) {
        eng::Object& o = engine.createObject(name);
        owners.push_back(&o);
        return &o.addComponent<eng::SphereCollider>(0.1f);
    };
    for (int i = 0; i < 10; ++i)
        shooter->addBallCollider2Net(collider("c" + std::to_string(i)));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(&shooter->colPair[static_cast<size_t>(i)].first->object(),
                  owners[static_cast<size_t>(i)]);
    ASSERT_EQ(net->sphereColliders().size(), 10u);
    EXPECT_EQ(net->sphereColliders()[9].first.get(), shooter->colPair[9].first.get());

    eng::SphereCollider* eleventh = collider("c10");
    shooter->addBallCollider2Net(eleventh);  // all ten taken by active objects: nothing
    for (const auto& pair : net->sphereColliders())
        EXPECT_NE(pair.first.get(), eleventh);

    owners[3]->setActive(false);  // an inactive object's slot is free again
    shooter->addBallCollider2Net(eleventh);
    EXPECT_EQ(shooter->colPair[3].first.get(), eleventh);
    EXPECT_EQ(net->sphereColliders()[3].first.get(), eleventh);

    engine.destroy(owners[6]);  // and so is a destroyed collider's
    step(1);
    eng::SphereCollider* twelfth = collider("c11");
    shooter->addBallCollider2Net(twelfth);
    EXPECT_EQ(shooter->colPair[6].first.get(), twelfth);
}

TEST_F(Shooter, EveryPressHandsTheBallToTheNetAgainEvenWhenItHasASlot) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(runUntil([&] { return !player->isShoot(); }, 600));
        readyAndPick(0);
        shooter->shootBtnClickStart();
        runToRelease();
    }
    auto* sphere = ball(0).getComponent<eng::SphereCollider>();
    int slots = 0;
    for (const auto& pair : net->sphereColliders())
        slots += pair.first.get() == sphere;
    EXPECT_EQ(slots, 3);
}

TEST_F(Shooter, EachThrowWhooshesWithARandomClipOfTheSetOnTheBall) {
    const auto& woofs = hoop::TalSoundController::data->ballWoofs;
    ASSERT_GE(woofs.size(), 2u);
    std::set<const eng::AudioClip*> heard;
    auto* source = ball(0).getComponent<eng::AudioSource>();
    for (int i = 0; i < 16; ++i) {
        player->setCurrentBall(&ball(0));
        const auto before = source->startCount();
        player->shootEndEvent();
        ASSERT_EQ(source->startCount(), before + 1);
        const eng::AudioClip* clip = source->lastStart().clip.get();
        EXPECT_NE(std::find_if(woofs.begin(), woofs.end(),
                               [&](const eng::ClipPtr& w) { return w.get() == clip; }),
                  woofs.end());
        heard.insert(clip);
    }
    EXPECT_GE(heard.size(), 2u);
}

// The shoot button on a canvas, driven by the pointer as a finger drives it.
class ShootButton : public Shooter {
protected:
    ShootButton() {
        engine.setScreenSize({1080, 1920});
        eng::Canvas& canvas = eng::ui::createCanvas(engine, "Canvas");
        auto& image = eng::ui::createImage(canvas, "Shoot", {.size = {300, 300}});
        button = &image.object().addComponent<hoop::TalUIButton>();
        button->targetGraphic = &image;
        step(1);
        eng::Rect r = image.rectTransform().worldRect();
        centre = {r.x + r.width / 2, r.y + r.height / 2};
    }
    hoop::TalUIButton* button = nullptr;
    eng::Vec2 centre{};
};

TEST_F(ShootButton, PressingChargesAndOnlyLiftingOverTheButtonStopsTheCharge) {
    EXPECT_EQ(button->shootBtn.get(), button);
    readyAndPick(0);
    eng::LogCapture log;
    // Pressed, then dragged off the button and lifted elsewhere: the charge goes on.
    input.press(centre).wait(3).moveTo({centre.x + 900, centre.y}, 2).wait(2).release();
    step(4);
    EXPECT_TRUE(shooter->shootStart);
    EXPECT_EQ(log.count("shootBtnDown"), 1);
    step(6);
    EXPECT_TRUE(shooter->shootStart);
    EXPECT_EQ(log.count("shootBtnCancel"), 1);
    EXPECT_EQ(log.count("shootBtnUp"), 0);
    runToRelease();  // ended by the release event

    ASSERT_TRUE(runUntil([&] { return !player->isShoot(); }, 600));
    readyAndPick(0);  // the same ball, made ready again
    input.press(centre).wait(5).release();
    step(3);
    EXPECT_TRUE(shooter->shootStart);
    step(5);
    EXPECT_FALSE(shooter->shootStart);  // the click
    EXPECT_EQ(log.count("shootBtnUp"), 1);
    EXPECT_NEAR(shooter->power, 2.0f + growth(6.0f / 60), 0.04f);
}

}  // namespace
