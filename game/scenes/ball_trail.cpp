/*
 * Keeps a short history of positions for up to four flying balls and turns it into camera-facing
 * ribbons in one shared mesh. While game time moves, LateUpdate has lay drop expired points and
 * add new ones, then has build rewrite the vertices from those ring buffers. Awake fixes the
 * mesh's size and triangles, so later frames only move vertices. buildBallTrail hands over the
 * list of balls, which is kept by pointer and must outlive the trail.
 */
#include "game/scenes/ball_trail.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderers.hpp"
#include "engine/render/texture.hpp"
#include "game/art/palette.hpp"
#include "game/scenes/shot_trace.hpp"

namespace hoop {

namespace {

constexpr int kVerticesPerTrail = 2 * BallTrail::kPoints;

// White, its alpha falling from full at u = 0 (the ball) to none at u = 1 (the tail).
std::shared_ptr<eng::Texture> fadeTexture() {
    static const std::shared_ptr<eng::Texture> texture = [] {
        constexpr int w = 32;
        auto t = eng::Texture::create(w, 2, eng::Color::white());
        t->name = "BallTrailFade";
        t->filter = eng::FilterMode::Bilinear;
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 puts the last column exactly at u = 1, so column 0 has alpha 1 and
            // column 31 has alpha 0.
            float u = static_cast<float>(x) / (w - 1);
            float a = 1.0f - u;
            for (int y = 0; y < 2; ++y)
                t->setPixel(x, y, eng::toRgba8(eng::Color::white().withAlpha(a)));
        }
        t->markChanged();
        return t;
    }();
    return texture;
}

}  // namespace

void BallTrail::Awake() {
    mesh_ = std::make_shared<eng::Mesh>();
    mesh_->name = "BallTrail";
    mesh_->vertices.assign(static_cast<size_t>(kTrails * kVerticesPerTrail), eng::Vertex{});
    mesh_->indices.reserve(static_cast<size_t>(kTrails * (kPoints - 1) * 6));
    for (int t = 0; t < kTrails; ++t)
        for (int k = 0; k + 1 < kPoints; ++k) {
            // Point k owns vertices 2k and 2k + 1 of its trail. Trail 1 at k = 2 starts at 28 + 4
            // = 32, and its quad uses 32 to 35.
            const auto v = static_cast<std::uint32_t>(t * kVerticesPerTrail + 2 * k);
            for (std::uint32_t i : {v, v + 2, v + 1, v + 1, v + 2, v + 3})
                mesh_->indices.push_back(i);
        }
    for (auto& v : mesh_->vertices)
        v.normal = {0, 0, -1};
    if (auto* r = object().getComponent<eng::MeshRenderer>()) r->mesh = mesh_;
}

// Checks each slot for the ball's own trail before claiming an empty one, since that trail may sit
// after a free slot. Returns null when other balls hold them all.
BallTrail::Trail* BallTrail::trailOf(ShotTrace* ball) {
    Trail* free = nullptr;
    for (Trail& t : trails_) {
        if (t.ball == ball) return &t;
        if (!free && t.count == 0) free = &t;
    }
    if (free) {
        free->ball = ball;
        free->first = free->count = 0;
    }
    return free;
}

void BallTrail::lay(float now) {
    // Points older than the trail's life go first, from the tail.
    for (Trail& t : trails_) {
        // Points lie in the order they were laid, so this stops at the first young one. At now =
        // 1.00 a point laid at 0.75 goes and one laid at 0.80 stays.
        while (t.count > 0 && now - t.points[static_cast<size_t>(t.first)].laid >= kLife) {
            t.first = (t.first + 1) % kPoints;
            --t.count;
        }
        if (t.count == 0) t.ball.reset();
    }
    if (!balls) return;
    for (int i = 0; i < balls->count(); ++i) {
        ShotTrace* ball = balls->at(i);
        if (!ball || !ball->flying() || !ball->object().activeInHierarchy()) continue;
        auto* body = ball->object().getComponent<eng::Rigidbody>();
        if (!body || body->isKinematic() || body->velocity().length() < kMinSpeed) continue;
        Trail* t = trailOf(ball);
        if (!t) continue;  // more balls in the air than trails: the first ones keep theirs
        Point p{ball->transform().position(), now};
        // A full ring overwrites its oldest point. At 120 frames a second 14 points span only 13 /
        // 120, about 0.11 s, so the ribbon ends before kLife does.
        if (t->count == kPoints) {
            t->points[static_cast<size_t>(t->first)] = p;
            t->first = (t->first + 1) % kPoints;
        } else {
            t->points[static_cast<size_t>((t->first + t->count) % kPoints)] = p;
            ++t->count;
        }
    }
}

void BallTrail::build(float now) {
    eng::Camera* camera = eng::Camera::main(engine());
    const eng::Vec3 eye = camera ? camera->transform().position() : eng::Vec3{};
    segments_ = 0;
    auto& vertices = mesh_->vertices;
    for (int ti = 0; ti < kTrails; ++ti) {
        const Trail& t = trails_[static_cast<size_t>(ti)];
        eng::Vertex* v = &vertices[static_cast<size_t>(ti * kVerticesPerTrail)];
        const eng::Vec3 rest = t.count > 0 ? t.newest(0).at : eng::Vec3{};
        for (int k = 0; k < kPoints; ++k) {
            if (k >= t.count) {  // unused: both sides on one point, nothing drawn
                v[2 * k].position = v[2 * k + 1].position = rest;
                continue;
            }
            const Point& p = t.newest(k);
            // Along the trail, toward the ball; across it, square to that and the eye.
            const eng::Vec3 ahead = k > 0 ? t.newest(k - 1).at : p.at;
            // An end point stands in for its missing neighbour. A lone point thus gets a zero
            // direction and, below, zero width.
            const eng::Vec3 behind = k + 1 < t.count ? t.newest(k + 1).at : p.at;
            eng::Vec3 across = eng::cross(ahead - behind, eye - p.at);
            const float len = across.length();
            const float age = std::clamp((now - p.laid) / kLife, 0.0f, 1.0f);
            // Dividing by len makes across a unit vector; at age 0.5 each side is 0.075 wide. The
            // test avoids dividing by zero when the ball moves straight along the line to the eye.
            const float half = len > 1e-6f ? halfWidth * (1.0f - age) / len : 0.0f;
            across = across * half;
            v[2 * k].position = p.at + across;
            v[2 * k + 1].position = p.at - across;
            v[2 * k].uv = {age, 0};
            v[2 * k + 1].uv = {age, 1};
            if (k > 0 && half > 0) ++segments_;
        }
    }
    mesh_->markChanged();
}

void BallTrail::LateUpdate() {
    // Nobody sees the trails: none are kept, so a trail starts afresh once seen again.
    if (!engine().framesSeen()) {
        // drawnEmpty_ is left alone: if a ribbon was drawn last, the next seen frame with time
        // moving rebuilds the mesh and wipes it.
        for (Trail& t : trails_) {
            t.count = 0;
            t.ball.reset();
        }
        return;
    }
    // A paused game (time scale 0) holds its trails as they are.
    if (engine().time().deltaTime() <= 0) return;
    const float now = engine().time().time();
    lay(now);
    bool empty = true;
    for (const Trail& t : trails_)
        if (t.count > 0) empty = false;
    // An empty trail is written once, then left alone until a ball flies again.
    if (empty && drawnEmpty_) return;
    build(now);
    drawnEmpty_ = empty;
}

BallTrail& buildBallTrail(eng::Object& parent, const ShotTraces& balls) {
    eng::Engine& e = parent.engine();
    eng::Object& o = e.createObject("BallTrail", &parent);
    auto& look = o.addComponent<eng::MeshRenderer>();
    auto material = eng::Material::create("BallTrail", art::palette::kSpotWhite.withAlpha(0.7f));
    material->mainTexture = fadeTexture();
    // Unlit keeps scene light from shading the ribbon, and the transparent blend lets the
    // texture's alpha fade it.
    material->unlit = true;
    material->doubleSided = true;
    material->blend = eng::BlendMode::Transparent;
    look.setMaterial(material);
    look.receiveBlobShadows = false;
    look.sortingOrder = 5;
    auto& trail = o.addComponent<BallTrail>();
    trail.balls = &balls;
    if (!look.mesh) look.mesh = trail.mesh();  // when Awake ran before the renderer was there
    return trail;
}

}  // namespace hoop
