/*
 * Builds the throwing character with its two animation clips, the ball shooter and an on-screen
 * shoot button, and wires them together. The entry function makes the hoop point first because the
 * player needs it, then the jointed body, then the shooter, which takes the player's object, and
 * last the button when there is a canvas. The clips reach the joints by path, so the joint names
 * and the path constants must stay in step. The aim clip leaves the hips, torso, shoulders and
 * elbows where the fire clip picks them up, and the fire clip returns them to the pose the rig is
 * built in.
 */
#include "game/scenes/thrower_controls.hpp"

#include <cmath>
#include <string>

#include "engine/anim/animation.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/art/thrower_art.hpp"
#include "game/art/ui_theme.hpp"
#include "game/ball/charge_ring.hpp"
#include "game/ball/player.hpp"
#include "game/ball/tal_shooter.hpp"
#include "game/ball/tal_ui_button.hpp"
#include "game/scenes/court_layout.hpp"

namespace hoop {

using eng::ClipBuilder;
using eng::Engine;
using eng::Interpolation;
using eng::Object;
using eng::Vec3;
namespace ui = eng::ui;
using namespace art::thrower;
using namespace thrower;

namespace {

constexpr Interpolation kSmooth = Interpolation::Smooth;

// Joint paths under "Man".
constexpr const char* kHips = "Hips";
// A path is the chain of object names from "Man" down to the joint. Renaming a joint or putting an
// object in between in buildThrower means changing these strings too.
constexpr const char* kTorso = "Hips/Torso";
constexpr const char* kShoulderR = "Hips/Torso/ShoulderR";
constexpr const char* kElbowR = "Hips/Torso/ShoulderR/ElbowR";
constexpr const char* kHandR = "Hips/Torso/ShoulderR/ElbowR/HandR";
constexpr const char* kShoulderL = "Hips/Torso/ShoulderL";
constexpr const char* kElbowL = "Hips/Torso/ShoulderL/ElbowL";

// The rest pose, which "fire" comes back to.
const Vec3 kHipsRest{0, kHipHeight, 0};
// The rig is built with these same values, so a change here moves both the standing pose and the
// end of "fire". The two shoulders mirror each other in the sign of z, which holds the arms a
// little apart.
const Vec3 kShoulderRRest{4, 0, 8};
const Vec3 kShoulderLRest{4, 0, -8};
const Vec3 kElbowRest{-12, 0, 0};

// "aim": a dip of the knees, the ball lifted over the head on the right hand with the
// left hand guiding it, the elbow cocked back.
eng::AnimClipPtr aimClip() {
    // The last keys here are repeated as the first keys of "fire" for the hips, torso, shoulders
    // and elbows. Change one without the other and the body jumps when the clips change over. The
    // shoulders have a middle key at half the length, 0.19 s, to steer the arms on their way up.
    const float t = kAimLength;
    return ClipBuilder("aim")
        .position(kHips, {{0, kHipsRest}, {t, {0, kHipHeight - 0.09f, 0.02f}}}, kSmooth)
        .rotation(kTorso, {{0, {0, 0, 0}}, {t, {-7, 0, 0}}}, kSmooth)
        .rotation(kShoulderR, {{0, kShoulderRRest}, {t * 0.5f, {-95, 0, 4}}, {t, {-168, 0, 0}}},
                  kSmooth)
        .rotation(kElbowR, {{0, kElbowRest}, {t, {-105, 0, 0}}}, kSmooth)
        .rotation(kShoulderL, {{0, kShoulderLRest}, {t * 0.5f, {-90, 0, -10}}, {t, {-150, 0, -22}}},
                  kSmooth)
        .rotation(kElbowL, {{0, kElbowRest}, {t, {-60, 0, 0}}}, kSmooth)
        .build();
}

// "fire": up off the toes, the elbow snaps straight and the ball leaves the fingers at
// kRelease; the wrist follows through, and the thrower settles back to rest by kOver.
eng::AnimClipPtr fireClip() {
    // The release time places both the straightened elbow (from -105 to -8 degrees) and the
    // "shootEndEvent" event, so the ball's cue stays on the pose when kRelease is changed.
    const float r = kRelease;
    // The follow-through key has to lie between kRelease (0.12) and kOver (0.62) to keep the keys
    // in time order. Here the wrist reaches its furthest bend, 70 degrees, before it eases back to
    // 0.
    const float follow = 0.3f;
    return ClipBuilder("fire")
        .position(kHips,
                  {{0, {0, kHipHeight - 0.09f, 0.02f}},
                   {r, {0, kHipHeight + 0.08f, 0.04f}},
                   {follow, {0, kHipHeight + 0.03f, 0.03f}},
                   {kOver, kHipsRest}},
                  kSmooth)
        .rotation(kTorso, {{0, {-7, 0, 0}}, {r, {4, 0, 0}}, {kOver, {0, 0, 0}}}, kSmooth)
        .rotation(
            kShoulderR,
            {{0, {-168, 0, 0}}, {r, {-150, 0, 0}}, {follow, {-135, 0, 2}}, {kOver, kShoulderRRest}},
            kSmooth)
        .rotation(kElbowR,
                  {{0, {-105, 0, 0}}, {r, {-8, 0, 0}}, {follow, {0, 0, 0}}, {kOver, kElbowRest}},
                  kSmooth)
        .rotation(kHandR,
                  {{0, {-20, 0, 0}}, {r, {10, 0, 0}}, {follow, {70, 0, 0}}, {kOver, {0, 0, 0}}},
                  kSmooth)
        .rotation(kShoulderL,
                  {{0, {-150, 0, -22}},
                   {r, {-120, 0, -35}},
                   {follow, {-70, 0, -30}},
                   {kOver, kShoulderLRest}},
                  kSmooth)
        .rotation(kElbowL, {{0, {-60, 0, 0}}, {follow, {-30, 0, 0}}, {kOver, kElbowRest}}, kSmooth)
        .event(r, "shootEndEvent")
        .event(kOver, "animOver")
        .build();
}

// Position and angles are local to the parent, so a joint carries everything below it when it
// turns. Left out, the angles are zero.
Object& joint(Engine& e, const char* name, Object& parent, Vec3 position, Vec3 euler = {}) {
    Object& o = e.createObject(name, &parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalEulerAngles(euler);
    return o;
}

// The thrower: "Thrower" (turned to the hoop) > "Man" (Player, animation) > the joints.
Player& buildThrower(Engine& e, Object& hoopPoint) {
    // The root holds the place on the court and the child "Man" holds the animation, so turning
    // the root to the hoop does not disturb the animated joints. The height is taken from the
    // floor at kStandZ because the court slopes there.
    Object& root = e.createObject(names::kThrower);
    root.transform().setPosition({kStandX, court::floorY(kStandZ), kStandZ});
    Object& man = e.createObject(names::kThrowerMan, &root);

    // Gathers the joints for dressThrower, which runs once all of them exist. The ball point is
    // left out, as it is a marker and not a body part.
    art::ThrowerParts parts;
    Object& hips = joint(e, "Hips", man, kHipsRest);
    parts.hips = &hips;
    parts.legL = &joint(e, "LegL", hips, {-0.1f, 0, 0});
    parts.legR = &joint(e, "LegR", hips, {0.1f, 0, 0});
    Object& torso = joint(e, "Torso", hips, {0, 0.02f, 0});
    parts.torso = &torso;
    parts.head = &joint(e, "Head", torso, {0, kNeck, 0});
    // The right side is +x and the left side -x. The elbow and hand then hang straight down their
    // parents' local y by the arm lengths, so shoulder and elbow angles alone pose the arm.
    Object& shoulderR =
        joint(e, "ShoulderR", torso, {kShoulderHalfWidth, kShoulderHeight, 0}, kShoulderRRest);
    Object& elbowR = joint(e, "ElbowR", shoulderR, {0, -kUpperArm, 0}, kElbowRest);
    Object& handR = joint(e, "HandR", elbowR, {0, -kForearm, 0});
    Object& shoulderL =
        joint(e, "ShoulderL", torso, {-kShoulderHalfWidth, kShoulderHeight, 0}, kShoulderLRest);
    Object& elbowL = joint(e, "ElbowL", shoulderL, {0, -kUpperArm, 0}, kElbowRest);
    Object& handL = joint(e, "HandL", elbowL, {0, -kForearm, 0});
    parts.upperArmR = &shoulderR;
    parts.upperArmL = &shoulderL;
    parts.forearmR = &elbowR;
    parts.forearmL = &elbowL;
    parts.handR = &handR;
    parts.handL = &handL;
    // The ball rests on the fingers, just beyond the hand.
    Object& ballPoint =
        joint(e, names::kBallPoint, handR, {0, -(0.05f + court::kBallRadius), 0.02f});
    art::dressThrower(e, parts);

    auto& anim = man.addComponent<eng::Animation>();
    anim.addClip(aimClip());
    anim.addClip(fireClip());
    auto& player = man.addComponent<Player>();
    // Both points are handed over as plain pointers to scene objects. The ball point sits under
    // the right hand and so follows the arm through both clips.
    player.ballPoint = &ballPoint;
    player.hoopPoint = &hoopPoint;
    return player;
}

// The shoot button at the bottom right, inside a ring of dots that shows the charge.
void buildShootButton(eng::Canvas& canvas) {
    const art::UiTheme& theme = art::uiTheme(canvas.engine());
    const float size = 250;
    auto& holder = ui::createRect(
        canvas, "ShootControl",
        {.anchors = ui::Anchors::bottomRight(), .position = {-230, 230}, .size = {420, 420}});
    auto& ring = holder.object().addComponent<ChargeRing>();
    const int dots = 24;
    // With a button size of 250 the radius is 125 + 40 = 165. Dots 30 wide then cover 150 to 180
    // from the centre, clear of the button's edge at 125 and inside the holder's half width of
    // 210.
    const float radius = size / 2 + 40;
    for (int i = 0; i < dots; ++i) {
        // Sine goes to x and cosine to y, which starts the circle at the top. Dot 0 lands at (0,
        // 165) and dot 6, a quarter of the way round, at (165, 0).
        const float a = 2 * eng::kPi * static_cast<float>(i) / dots;  // clockwise from the top
        auto& dot = ui::createImage(
            holder, "Dot" + std::to_string(i),
            {.position = {radius * std::sin(a), radius * std::cos(a)}, .size = {30, 30}},
            theme.knob, ring.idle);
        // The dots are display only and must not take touches.
        dot.raycastTarget = false;
        dot.preserveAspect = true;
        // The list keeps the clockwise order from the top, so an index in it is also a place on
        // the ring.
        ring.dots.push_back(&dot);
    }
    auto& face = ui::createImage(holder, names::kShootButton, {.size = {size, size}}, theme.knob,
                                 theme.accent);
    face.preserveAspect = true;
    auto& button = face.object().addComponent<TalUIButton>();
    button.targetGraphic = &face;
    auto& label = ui::createText(face, "Text", {.size = {size, 90}}, "SHOOT", theme.type.body);
    label.color = theme.text;
}

}  // namespace

void buildThrowerControls(Engine& e, const ThrowerSetup& s) {
    Object* hoopPoint = nullptr;
    if (s.basket) {
        // As a child of the basket the point moves along with it, so the aim follows a sliding
        // hoop.
        hoopPoint = &e.createObject(names::kHoopPoint, s.basket);  // the ring's centre
    } else {
        // Without a basket the point is fixed in the world at the ring's place in the court
        // layout.
        hoopPoint = &e.createObject(names::kHoopPoint);
        hoopPoint->transform().setPosition({0, court::kRingY, court::kRingZ});
    }
    Player& player = buildThrower(e, *hoopPoint);

    Object& shooterObject = e.createObject(names::kShooter);
    auto& shooter = shooterObject.addComponent<TalShooter>();
    shooter.net = s.net;
    shooter.ballTemplate = s.ballTemplate;
    // The shooter is given the "Man" object, which carries the Player and the animation, not the
    // root above it.
    shooter.player = &player.object();
    shooter.throwForce = kThrowForce;

    // A null canvas is allowed: the thrower and the shooter are still built, just without the
    // button.
    if (s.canvas) buildShootButton(*s.canvas);
}

}  // namespace hoop
