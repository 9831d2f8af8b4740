#include "game/scenes/game_scene.hpp"

#include <cmath>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderers.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/art/scene_art.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/ball/tal_player_controller.hpp"
#include "game/config/controls.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/basket_feedback.hpp"
#include "game/scenes/court_layout.hpp"
#include "game/scenes/first_throw_hint_ui.hpp"
#include "game/scenes/game_panels.hpp"
#include "game/scenes/thrower_controls.hpp"

namespace hoop {

using eng::Engine;
using eng::Object;
using eng::Quat;
using eng::Vec3;
namespace ui = eng::ui;
using namespace court;

namespace {

Object& box(Engine& e, std::string name, Object* parent, Vec3 localPos, Vec3 size,
            const char* tag = nullptr, bool trigger = false) {
    Object& o = e.createObject(std::move(name), parent);
    o.transform().setLocalPosition(localPos);
    auto& c = o.addComponent<eng::BoxCollider>(size);
    c.setTrigger(trigger);
    if (tag) o.setTag(tag);
    return o;
}

// ---------------------------------------------------------------- the court

struct Court {
    Object* floor = nullptr;
    std::vector<Object*> walls;
};

Court buildCourt(Engine& e) {
    Court court;
    const float slope = kFloorSlopeDeg * eng::kDeg2Rad;
    const float length = kCourtBackZ - kFrontWallZ;
    const float thickness = 0.5f;
    // The ramp's frame: its origin half a thickness under the middle of the surface, x
    // across, z up the slope. It carries the ground's look; its two halves, each turned
    // about the middle line to rise toward its side wall, carry the colliders.
    Vec3 surfaceMid{0, floorY(kFrontWallZ + length / 2), kFrontWallZ + length / 2};
    Vec3 down = Quat::euler(-kFloorSlopeDeg, 0, 0) * Vec3{0, -thickness / 2, 0};
    Object& floor = e.createObject("Floor");
    floor.setTag("floor");
    floor.transform().setLocalPosition(surfaceMid + down);
    floor.transform().setLocalRotation(Quat::euler(-slope * eng::kRad2Deg, 0, 0));
    floor.addComponent<eng::MeshRenderer>();  // the ground's two materials follow the ball in use
    court.floor = &floor;
    const float halfSpan = kCourtHalfWidth + 0.4f;
    const float halfLength = (length / std::cos(slope) + 0.4f) / 2;
    for (float side : {-1.0f, 1.0f}) {
        Object& half = e.createObject(side < 0 ? "FloorLeft" : "FloorRight", &floor);
        half.setTag("floor");
        Quat tilt = Quat::euler(0, 0, side * kFloorValleyDeg);
        half.transform().setLocalRotation(tilt);
        // The inner top edge lies on the middle line of the ramp's surface.
        // Deep, so a ball made inside the floor (the thrower's rack is made low on the
        // ramp) is always nearest the top face and pushed out upward.
        // Each half also reaches past the middle line under the other one, so no seam or
        // end face is near the middle either.
        const float slab = 2.0f, under = 0.5f;
        half.transform().setLocalPosition(Vec3{0, thickness / 2, 0} +
                                          tilt * Vec3{side * (halfSpan - under) / 2, -slab / 2, 0});
        auto& c = half.addComponent<eng::BoxCollider>(Vec3{halfSpan + under, slab, 2 * halfLength});
        c.setMaterial({0.3f, 0.7f, kRollingFriction});
    }

    const float wallHeight = kCeilingY - kFloorFrontY + 1;
    const float wallMidY = kFloorFrontY + wallHeight / 2 - 0.5f;
    const float t = 0.4f;  // wall thickness
    // Each wall's origin is on its inner face (the side the balls touch), its box behind
    // it: the swipe control keeps a held ball a fixed margin from the side walls' origins.
    auto wall = [&](const char* name, Vec3 face, Vec3 size, Vec3 outward) -> Object& {
        Object& o = box(e, name, nullptr, face, size);
        o.getComponent<eng::BoxCollider>()->setCenter(outward * (t / 2));
        court.walls.push_back(&o);
        return o;
    };
    const float midZ = (kFrontWallZ + kCourtBackZ) / 2;
    wall("wall_front", {0, wallMidY, kFrontWallZ}, {2 * kCourtHalfWidth + 2 * t, wallHeight, t},
         {0, 0, -1})
        .getComponent<eng::BoxCollider>()
        ->setMaterial({0.0f, 0.0f});  // padded: balls stop there, and slide along it
    wall("side_left", {-kCourtHalfWidth, wallMidY, midZ}, {t, wallHeight, length + 2 * t},
         {-1, 0, 0});
    wall("side_right", {kCourtHalfWidth, wallMidY, midZ}, {t, wallHeight, length + 2 * t},
         {1, 0, 0});
    // The banks, "wall_left" and "wall_right": each a thick slab under an inclined plane
    // that rises at kBankDeg from its foot line (on the valley floor) toward the side wall.
    // Each origin stands where the swipe control's margin leaves a held ball kHeldHalfWidth
    // from the middle.
    const float zFoot0 = kFrontWallZ - 0.3f;
    const float zFoot1 = (kCourtHalfWidth + 0.3f - kBankFootX) / kBankSpread;
    for (float side : {-1.0f, 1.0f}) {
        auto foot = [&](float z) {
            float x = side * (kBankFootX + kBankSpread * z);
            return Vec3{x, floorY(x, z), z};
        };
        Vec3 a = foot(zFoot0), b = foot(zFoot1);
        Vec3 along = (b - a).normalized();
        Vec3 outward = Vec3{side, 0, -side * kBankSpread}.normalized();
        const float bank = kBankDeg * eng::kDeg2Rad;
        Vec3 rise = outward * std::cos(bank) + Vec3{0, std::sin(bank), 0};
        rise = (rise - along * eng::dot(rise, along)).normalized();
        Vec3 normal = eng::cross(along, rise);
        if (normal.y < 0) normal = normal * -1.0f;
        const float slab = 1.0f, up = 6.0f,  // up to the ceiling: no ledge on top
            span = (b - a).length();
        Vec3 centre = (a + b) * 0.5f + rise * (up / 2) - normal * (slab / 2);
        Object& o = e.createObject(side < 0 ? "wall_left" : "wall_right");
        o.setTag("floor");
        o.transform().setLocalPosition({side * (kHeldHalfWidth + 0.29f), kPickHeight, kPickZ});
        Quat turn = Quat::lookRotation(along, normal);
        o.transform().setLocalRotation(turn);
        auto& c = o.addComponent<eng::BoxCollider>(Vec3{up, slab, span});
        c.setCenter(turn.inverse() * (centre - o.transform().position()));
        c.setMaterial({0.1f, 0.2f, kRollingFriction});
        court.walls.push_back(&o);
    }
    wall("wall_top", {0, wallMidY, kCourtBackZ}, {2 * kCourtHalfWidth + 2 * t, wallHeight, t},
         {0, 0, 1});
    wall("ceiling", {0, kCeilingY, midZ}, {2 * kCourtHalfWidth + 2 * t, t, length + 2 * t},
         {0, 1, 0});

    // The court's volume, and the places a ball can only reach by leaving it.
    box(e, "PlayZone", nullptr,
        {0, (kFloorFrontY + kCeilingY) / 2, (kFrontWallZ + kCourtBackZ) / 2},
        {2 * kCourtHalfWidth, kCeilingY - kFloorFrontY + 1, length}, nullptr, true);
    box(e, "deadZone_below", nullptr, {0, kFloorFrontY - 3, (kFrontWallZ + kCourtBackZ) / 2},
        {20, 2, 40}, "deadZone", true);
    box(e, "deadZone_behind", nullptr, {0, 3, kCourtBackZ + 3}, {20, 20, 2}, "deadZone", true);
    return court;
}

// ---------------------------------------------------------------- the basket

struct Basket {
    Object* root = nullptr;
    Object* ring = nullptr;
    Object* board = nullptr;
    Object* pole = nullptr;
    eng::Cloth* net = nullptr;
};

Basket buildBasket(Engine& e) {
    Basket b;
    // The basket's origin is the ring's centre; it slides along x.
    Object& basket = e.createObject(names::kBasket);
    basket.transform().setLocalPosition({0, kRingY, kRingZ});
    b.root = &basket;

    Object& ring = e.createObject(names::kRing, &basket);
    ring.setTag("ring");
    auto& torus = ring.addComponent<eng::TorusCollider>();
    torus.setMajorRadius(kRingRadius);
    torus.setTubeRadius(kRingTube);
    torus.setSegments(24);
    torus.setMaterial({0.45f, 0.4f});
    b.ring = &ring;

    const float boardZ = kRingRadius + kRingTube + kBoardGap + kBoardThickness / 2;
    const float boardY = -kBoardBelowRing + kBoardHeight / 2;
    Object& board = box(e, "Board", &basket, {0, boardY, boardZ},
                        {kBoardWidth, kBoardHeight, kBoardThickness}, "board");
    board.getComponent<eng::BoxCollider>()->setMaterial({0.8f, 0.3f});
    b.board = &board;
    // The bracket holding the ring to the board.
    box(e, "Bracket", &basket, {0, -0.02f, kRingRadius + kRingTube + kBoardGap / 2},
        {0.12f, 0.04f, kBoardGap + 0.02f}, "ring");

    // The pole behind the board, down to the floor.
    const float poleZ = boardZ + 0.45f;
    const float poleTop = boardY + kBoardHeight / 2 - 0.1f;
    const float poleBottom = floorY(kRingZ + poleZ) - kRingY;
    Object& pole = e.createObject("Pole", &basket);
    pole.setTag("pole");
    pole.transform().setLocalPosition({0, (poleTop + poleBottom) / 2, poleZ});
    auto& pc = pole.addComponent<eng::CapsuleCollider>();
    pc.setRadius(0.09f);
    pc.setHeight(poleTop - poleBottom);
    pc.setMaterial({0.4f, 0.4f});
    b.pole = &pole;
    box(e, "PoleArm", &basket, {0, poleTop - 0.05f, (boardZ + poleZ) / 2},
        {0.1f, 0.1f, poleZ - boardZ}, "pole");

    // The net: a cloth hanging from the ring, which the rack's balls push around, and a
    // loose cage of thin capsules along its outside that slows balls brushing it.
    Object& net = e.createObject(names::kNet, &basket);
    auto& cloth = net.addComponent<eng::Cloth>();
    cloth.buildTube({12, 8, kRingRadius, kNetBottomRadius, kNetLength});
    b.net = &cloth;
    const int strands = 8;
    for (int i = 0; i < strands; ++i) {
        float a = (static_cast<float>(i) + 0.5f) * 2 * eng::kPi / strands;
        Vec3 top{std::sin(a) * (kRingRadius + 0.01f), -0.03f, std::cos(a) * (kRingRadius + 0.01f)};
        Vec3 bottom{std::sin(a) * (kNetBottomRadius + 0.01f), -kNetLength,
                    std::cos(a) * (kNetBottomRadius + 0.01f)};
        Vec3 mid = (top + bottom) * 0.5f;
        Object& strand = e.createObject("NetStrand" + std::to_string(i), &basket);
        strand.setTag("net");
        strand.transform().setLocalPosition(mid);
        strand.transform().setLocalRotation(Quat::lookRotation(bottom - top) *
                                            Quat::euler(90, 0, 0));
        auto& cap = strand.addComponent<eng::CapsuleCollider>();
        cap.setRadius(0.012f);
        cap.setHeight((bottom - top).length());
        cap.setMaterial({0.05f, 0.8f});
    }

    // A basket: in through trigger1 above the ring, then trigger2 inside the net.
    const float inner = 2 * (kRingRadius - kRingTube) * 0.9f;
    box(e, "trigger1", &basket, {0, 0.16f, 0}, {inner, 0.2f, inner}, nullptr, true);
    // The lower one well inside the net's cage (its corners too, with room for a ball
    // pressing between two strands), so only a ball coming down through the ring meets it.
    const float cageY = -0.3f;
    const float cageRadius = kRingRadius + (kNetBottomRadius - kRingRadius) * (-cageY / kNetLength);
    const float half = (cageRadius * std::cos(eng::kPi / strands) - 0.04f) / std::sqrt(2.0f);
    box(e, "trigger2", &basket, {0, cageY, 0}, {2 * half, 0.14f, 2 * half}, nullptr, true);
    return b;
}

// ---------------------------------------------------------------- the ball

eng::Prefab ballTemplate() {
    return eng::Prefab("Basketball", [](Engine& e) -> Object& {
        Object& ball = e.createObject("Basketball");
        ball.setTag("Basketball");
        auto& rb = ball.addComponent<eng::Rigidbody>();
        rb.setMass(kBallMass);
        rb.setDrag(kBallDrag);
        rb.setAngularDrag(kBallAngularDrag);
        rb.setMaxAngularVelocity(kBallMaxSpin);
        auto& sphere = ball.addComponent<eng::SphereCollider>(kBallRadius);
        sphere.setMaterial({kBallBounciness, kBallFriction, kRollingFriction});
        auto& look = ball.addComponent<eng::MeshRenderer>();
        look.blobShadow = true;
        look.blobShadowRadius = kBallRadius * 1.2f;
        ball.addComponent<eng::AudioSource>();
        auto& tal = ball.addComponent<TalBall>();
        tal.clear = true;  // a first clean basket is worth 3
        art::dressBall(ball, kBallRadius);
        return ball;
    });
}

// ---------------------------------------------------------------- camera

eng::Camera& buildCamera(Engine& e) {
    Object& o = e.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setLocalPosition(kCameraPosition);
    o.transform().setLocalRotation(Quat::euler(kCameraPitchDeg, 0, 0));
    auto& cam = o.addComponent<eng::Camera>();
    cam.fieldOfView = kCameraFov;
    cam.nearClip = 0.1f;
    cam.farClip = 60;
    return cam;
}

}  // namespace

void buildCourtForPhysics(Engine& e) {
    buildCourt(e);
    buildBasket(e);
    buildCamera(e);
}

void buildGameScene(Engine& e) {
    Court court = buildCourt(e);
    Basket basket = buildBasket(e);
    eng::Camera& camera = buildCamera(e);

    Object& backdrop = e.createObject("Backdrop");
    backdrop.transform().setLocalPosition({0, 5.5f, kCourtBackZ + 6});
    backdrop.addComponent<eng::SpriteRenderer>().size = {22, 14};

    Object& controllerObject = e.createObject(names::kController);
    auto& controller = controllerObject.addComponent<TalGameController>();
    // Swiping the balls, or (the settings' switch, --controls) the thrower's shoot button.
    const bool hold = chosenControls(e) == Controls::Hold;
    eng::log::infof("game scene: %s", hold ? "the thrower and its shoot button" : "swipe shooting");
    if (!hold) {
        auto& swipe = controllerObject.addComponent<TalPlayerController>();
        // The plane the finger moves on passes through where a picked ball is held.
        Vec3 pick{0, kPickHeight, kPickZ};
        swipe.depth = eng::dot(pick - kCameraPosition, camera.transform().forward());
        swipe.speedZ = kSpeedZ;
        swipe.selectBallPosY = kPickHeight;
    }

    e.createObject(names::kBridge).addComponent<GameSDKManager>();

    eng::Canvas& canvas = ui::createCanvas(e, "Canvas");
    Hud hud = buildHud(canvas);
    // Under the panels: a basket's popup, the net's push and chime, the target tile's mark,
    // the ball trail.
    buildBasketFeedback(e, {&canvas, basket.root, basket.net, hud.target});
    if (!hold) buildFirstThrowHint(canvas);  // a new player's first throw, shown by a hand

    controller.net = basket.net;
    // The thrower's shooter keeps its own rack of balls, the only one on its court.
    if (!hold) controller.ballTemplate = ballTemplate();
    if (hold) buildThrowerControls(e, {&canvas, basket.root, basket.net, ballTemplate()});
    controller.basket = basket.root;
    controller.basketSpeed = 0;  // stage 1: the basket stands in the middle
    controller.basketMove = true;
    controller.stageText = hud.stage;
    controller.targetText = hud.target;
    controller.scoreText = hud.score;
    controller.timeText = hud.time;
    controller.countDownLayer = &buildCountDownPanel(canvas);
    controller.passLayer = &buildPassPanel(canvas, controller);
    buildEndOfGamePanels(canvas, controller);
    controller.groundImage = court.floor;
    controller.gameBackground = &backdrop;

    art::GameSceneParts parts;
    parts.floor = court.floor;
    parts.walls = court.walls;
    parts.basket = basket.root;
    parts.ring = basket.ring;
    parts.board = basket.board;
    parts.pole = basket.pole;
    parts.net = basket.net ? &basket.net->object() : nullptr;
    parts.backdrop = &backdrop;
    parts.camera = &camera.object();
    art::dressGameScene(e, parts);
}

}  // namespace hoop
