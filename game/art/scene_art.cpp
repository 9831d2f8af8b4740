#include "game/art/scene_art.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_detail.hpp"
#include "engine/render/primitives.hpp"
#include "engine/render/renderers.hpp"
#include "game/art/backdrop_fit.hpp"
#include "game/art/court_textures.hpp"
#include "game/art/court_trim.hpp"
#include "game/art/mesh_builder.hpp"
#include "game/art/paint_cache.hpp"
#include "game/art/palette.hpp"
#include "game/scenes/court_layout.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Material;
using eng::Mesh;
using eng::MeshRenderer;
using eng::Object;
using eng::Vec2;
using eng::Vec3;
using namespace court;
namespace pal = palette;

// ---------------------------------------------------------------- shared looks

// The court's fixed materials and meshes, made once per engine and kept in its
// resources, so replaying the scene builds nothing twice.
template <class T, class Make>
std::shared_ptr<T> cached(eng::Resources& res, const std::string& path, Make make) {
    if (auto found = res.findShared<T>(path)) return found;
    std::shared_ptr<T> made = make();
    res.add(path, made);
    return made;
}

std::shared_ptr<Material> material(eng::Resources& res, const char* name, Color c, float specular,
                                   float shininess, float rim = 0) {
    return cached<Material>(res, std::string("_Court/Materials/") + name, [&] {
        auto m = Material::create(name, c);
        m->specular = specular;
        m->shininess = shininess;
        m->rimLight = rim;
        return m;
    });
}

std::shared_ptr<eng::Texture> boardTexture() {
    const BoardFace face{kBoardWidth, kBoardHeight, kBoardBelowRing};
    return lazyCachedTexture("court/backboard",
                             {kBoardTextureWidth, backboardTextureHeight(face), "backboard"},
                             [face] { return paintBackboard(face); });
}

std::shared_ptr<eng::Texture> netTexture() {
    return lazyCachedTexture("court/net",
                             {kNetTextureSize, kNetTextureSize, "net", eng::FilterMode::Trilinear,
                              eng::WrapMode::Repeat},
                             [] { return paintNet(); });
}

struct Looks {
    std::shared_ptr<Material> ring, board, frame, metal, glass, stripe, net;
};

Looks looks(eng::Resources& res) {
    Looks l;
    l.ring = material(res, "ring", pal::kRingOrange, 0.7f, 40, 0.15f);
    l.frame = material(res, "board_frame", pal::kBoardFrame, 0.35f, 24);
    l.metal = material(res, "cage_metal", pal::kCageMetal, 0.55f, 36);
    l.stripe = material(res, "pad_stripe", pal::kPadStripe, 0.25f, 16);
    l.board = cached<Material>(res, "_Court/Materials/board", [] {
        auto m = Material::create("board", Color::white());
        m->mainTexture = boardTexture();
        m->specular = 0.5f;
        m->shininess = 48;
        return m;
    });
    l.glass = cached<Material>(res, "_Court/Materials/glass", [] {
        auto m = Material::create("glass", pal::kGlass.withAlpha(0.13f));
        m->specular = 0.9f;
        m->shininess = 64;
        m->rimLight = 0.25f;
        m->doubleSided = true;
        return m;
    });
    l.net = cached<Material>(res, "_Court/Materials/net", [] {
        auto m = Material::create("net", Color::white());
        m->mainTexture = netTexture();
        // Twelve knots around the ring, three rows of diamonds down the net.
        m->textureScale = {12, 3};
        m->doubleSided = true;
        m->blend = eng::BlendMode::Transparent;
        m->specular = 0.1f;
        m->rimLight = 0.2f;
        return m;
    });
    return l;
}

MeshRenderer& rendererOf(Object& o) {
    if (auto* r = o.getComponent<MeshRenderer>()) return *r;
    return o.addComponent<MeshRenderer>();
}

// A mesh in the object's own space from one built in world space (the court's walls
// are neither turned nor scaled).
Vec3 toLocal(const Object& o, Vec3 world) {
    return o.transform().inverseTransformPoint(world);
}

const float kRise = std::tan(kFloorSlopeDeg * eng::kDeg2Rad);

// ---------------------------------------------------------------- the ramp

// The court's surface (sub-mesh 0: the floor material) and its painted lines and side
// bands (sub-mesh 1: the trim), in the floor object's space, a hair above its top face.
std::shared_ptr<Mesh> courtMesh(const Object& floor, float topY) {
    const eng::Transform& t = floor.transform();
    const float zFront = t.inverseTransformPoint({0, floorY(kFrontWallZ), kFrontWallZ}).z - 0.1f;
    const float zBack = t.inverseTransformPoint({0, floorY(kCourtBackZ), kCourtBackZ}).z + 0.1f;
    const float hoopZ = t.inverseTransformPoint({0, floorY(kRingZ), kRingZ}).z;
    const float w = kCourtHalfWidth;
    // One plank pattern every 1.2 units, planks running toward the basket.
    const float tile = 1.2f;
    MeshBuilder b("Court");
    auto at = [&](float x, float z, float lift = 0) { return Vec3{x, topY + lift, z}; };
    b.quad(at(-w, zFront), at(w, zFront), at(-w, zBack), at(w, zBack), {-w / tile, zFront / tile},
           {w / tile, zBack / tile});
    b.nextSubMesh();

    const float lift = 0.004f, line = 0.045f;
    auto strip = [&](float x0, float z0, float x1, float z1) {
        b.quad(at(x0, z0, lift), at(x1, z0, lift), at(x0, z1, lift), at(x1, z1, lift));
    };
    // An arc of radius r around the hoop's foot, from angle a0 to a1 (0: toward the
    // player, growing to the right), as short straight strips.
    auto arc = [&](float r, float a0, float a1, int segments) {
        for (int i = 0; i < segments; ++i) {
            float p0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
            float p1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(segments);
            auto point = [&](float a, float rr) {
                return at(std::sin(a) * rr, hoopZ - std::cos(a) * rr, lift);
            };
            float ri = r - line / 2, ro = r + line / 2;
            // Seen from above, outer edge toward the player: a (outer, p0) b (outer, p1).
            b.quad(point(p0, ro), point(p1, ro), point(p0, ri), point(p1, ri));
        }
    };
    // Side bands along both edges.
    const float band = 0.12f;
    strip(-w, zFront, -w + band, zBack);
    strip(w - band, zFront, w, zBack);
    // The key: its sides from the back line to the free-throw line, the line itself, and
    // the free-throw circle's half toward the player.
    const float keyHalf = 0.55f, freeThrow = hoopZ - 1.45f;
    strip(-keyHalf - line / 2, freeThrow, -keyHalf + line / 2, zBack);
    strip(keyHalf - line / 2, freeThrow, keyHalf + line / 2, zBack);
    strip(-keyHalf, freeThrow - line / 2, keyHalf, freeThrow + line / 2);
    {
        const float r = keyHalf;
        for (int i = 0; i < 16; ++i) {
            float p0 = -eng::kPi / 2 + eng::kPi * static_cast<float>(i) / 16.0f;
            float p1 = -eng::kPi / 2 + eng::kPi * static_cast<float>(i + 1) / 16.0f;
            auto point = [&](float a, float rr) {
                return at(std::sin(a) * rr, freeThrow - std::cos(a) * rr, lift);
            };
            b.quad(point(p0, r + line / 2), point(p1, r + line / 2), point(p0, r - line / 2),
                   point(p1, r - line / 2));
        }
    }
    // The three-point line: an arc around the hoop, straight to the back line where it
    // meets the side bands.
    const float three = 2.15f, corner = w - band - 0.16f;
    const float edgeAngle = std::asin(std::min(corner / three, 1.0f));
    arc(three, -edgeAngle, edgeAngle, 28);
    const float cornerZ = hoopZ - std::cos(edgeAngle) * three;
    strip(-corner - line / 2, cornerZ, -corner + line / 2, zBack);
    strip(corner - line / 2, cornerZ, corner + line / 2, zBack);
    return b.finish();
}

void dressFloor(Object& floor) {
    float topY = 0.25f;
    if (auto* box = floor.getComponent<eng::BoxCollider>()) topY = box->size().y / 2;
    MeshRenderer& r = rendererOf(floor);
    r.mesh = courtMesh(floor, topY);
    r.materials.resize(2);  // the ball in use fills them (the game controller, every frame)
    r.receiveBlobShadows = true;
    r.blobShadowsFollowTilt = true;
}

// ---------------------------------------------------------------- walls

// A pad along the width of the court: trim-coloured (sub-mesh 0) with a white band along
// its top edge (sub-mesh 1), standing on the floor at z0..z1.
std::shared_ptr<Mesh> padMesh(const Object& wall, float z0, float z1, float height) {
    const float w = kCourtHalfWidth + 0.12f;
    const float base = floorY(z0) - 0.25f;
    const float top = floorY(z0) + height;
    MeshBuilder b("Pad");
    Vec3 lo = toLocal(wall, {-w, base, z0}), hi = toLocal(wall, {w, top, z1});
    auto pad = eng::meshes::roundedBox({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}, 0.07f, 3);
    b.append(*pad, eng::Mat4::trs((lo + hi) * 0.5f, eng::Quat::identity(), Vec3::one()));
    b.nextSubMesh();
    // The band: a thin strip just below the top of the face the camera sees (toward -z).
    Vec3 bandLo = toLocal(wall, {-w + 0.06f, top - 0.16f, z0 - 0.004f});
    Vec3 bandHi = toLocal(wall, {w - 0.06f, top - 0.1f, z0 - 0.004f});
    b.quad(bandLo, {bandHi.x, bandLo.y, bandLo.z}, {bandLo.x, bandHi.y, bandLo.z},
           {bandHi.x, bandHi.y, bandLo.z});
    return b.finish();
}

// A bank: a strip of the court's floor along the foot of its slab's top face; the slab
// above it stays unseen, a clear panel like the side walls'.
void dressBank(Object& wall, MeshRenderer* court) {
    auto* box = wall.getComponent<eng::BoxCollider>();
    if (!box) return;
    Vec3 size = box->size(), c = box->center();
    const float y = c.y + size.y / 2 + 0.002f;
    // The foot is the end of the top face nearer the court's middle line.
    const float ends[2] = {c.x - size.x / 2, c.x + size.x / 2};
    auto worldX = [&](float lx) {
        return std::fabs(wall.transform().transformPoint({lx, y, c.z}).x);
    };
    const bool lowFirst = worldX(ends[0]) < worldX(ends[1]);
    const float foot = lowFirst ? ends[0] : ends[1];
    const float strip = lowFirst ? 0.32f : -0.32f;
    const float x0 = std::min(foot, foot + strip), x1 = std::max(foot, foot + strip);
    const float z0 = c.z - size.z / 2, z1 = c.z + size.z / 2;
    MeshBuilder b("Bank");
    // Seen from above either way round: both windings.
    b.quad({x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}, {x0, z0}, {x1, z1});
    b.quad({x1, y, z0}, {x0, y, z0}, {x1, y, z1}, {x0, y, z1}, {x1, z0}, {x0, z1});
    MeshRenderer& r = rendererOf(wall);
    r.mesh = b.finish();
    r.receiveBlobShadows = true;
    r.blobShadowsFollowTilt = true;
    r.materials.resize(1);
    auto& wear = wall.addComponent<WearCourtTrim>();  // the floor's material, as it changes
    wear.court = court;
    wear.courtSlot = 0;
}

void dressPad(Object& wall, std::shared_ptr<Mesh> mesh, MeshRenderer* court, const Looks& l) {
    MeshRenderer& r = rendererOf(wall);
    r.mesh = std::move(mesh);
    r.materials = {l.frame, l.stripe};  // until the court's trim arrives
    auto& trim = wall.addComponent<WearCourtTrim>();
    trim.court = court;
}

// A side of the cage: rails and posts (sub-mesh 0) around a clear panel (sub-mesh 1),
// standing on the ramp along x = side * kCourtHalfWidth.
std::shared_ptr<Mesh> sidePanelMesh(const Object& wall, float side, float height) {
    const float inner = side * kCourtHalfWidth;
    const float z0 = kFrontWallZ - 0.35f, z1 = kCourtBackZ + 0.25f;
    MeshBuilder b("SidePanel");
    auto slab = [&](float x0, float x1, float y0, float y1, float za, float zb, float rise) {
        Vec3 lo = toLocal(wall, {std::min(x0, x1), y0, za}),
             hi = toLocal(wall, {std::max(x0, x1), y1, zb});
        b.slopedBox(lo, hi, rise);
    };
    const float outer = inner + side * 0.1f;
    // Bottom rail along the floor, top rail at `height` above it.
    slab(inner, outer, floorY(z0) - 0.3f, floorY(z0) + 0.1f, z0, z1, kRise);
    slab(inner + side * 0.015f, inner + side * 0.075f, floorY(z0) + height - 0.03f,
         floorY(z0) + height + 0.05f, z0, z1, kRise);
    // Posts at the ends and between them.
    for (float z : {z0 + 0.04f, 1.6f, 3.6f, z1 - 0.04f})
        slab(inner + side * 0.01f, inner + side * 0.09f, floorY(z) - 0.1f, floorY(z) + height,
             z - 0.04f, z + 0.04f, 0);
    b.nextSubMesh();
    // The panel, in the middle of the rails' thickness, both sides drawn.
    const float x = inner + side * 0.045f;
    Vec3 a = toLocal(wall, {x, floorY(z0) + 0.1f, z0}),
         bb = toLocal(wall, {x, floorY(z1) + 0.1f, z1});
    Vec3 c = toLocal(wall, {x, floorY(z0) + height - 0.03f, z0}),
         d = toLocal(wall, {x, floorY(z1) + height - 0.03f, z1});
    if (side < 0)
        b.quad(a, bb, c, d);  // facing +x, into the court
    else
        b.quad(bb, a, d, c);  // facing -x
    return b.finish();
}

// ---------------------------------------------------------------- the basket

void dressBasket(const GameSceneParts& parts, const Looks& l) {
    if (parts.ring) {
        MeshRenderer& r = rendererOf(*parts.ring);
        // Seen down the court the hoop is some 40 pixels across: the renderer draws the
        // level whose outline keeps within half a pixel (24 x 6 there, a quarter of 48 x 12).
        r.detail = cached<eng::MeshDetail>(
            parts.ring->engine().resources(), "_Court/Meshes/Ring/Detail", [] {
                return eng::meshes::torusDetail(kRingRadius, kRingTube * 1.15f,
                                                {{48, 12}, {32, 8}, {24, 6}, {16, 4}});
            });
        r.mesh = r.detail->levels.front().mesh;
        r.setMaterial(l.ring);
        r.receiveBlobShadows = false;
    }
    if (parts.board) {
        MeshRenderer& r = rendererOf(*parts.board);
        r.mesh = eng::meshes::box({kBoardWidth, kBoardHeight, kBoardThickness});
        r.setMaterial(l.board);
        r.receiveBlobShadows = false;
    }
    if (parts.pole) {
        float height = 2;
        if (auto* capsule = parts.pole->getComponent<eng::CapsuleCollider>())
            height = capsule->height();
        MeshRenderer& r = rendererOf(*parts.pole);
        r.mesh = eng::meshes::cylinder(0.085f, height, 20);
        r.setMaterial(l.frame);
    }
    if (!parts.basket) return;
    if (Object* arm = parts.basket->findChild("PoleArm")) {
        Vec3 size{0.1f, 0.1f, 0.3f};
        if (auto* box = arm->getComponent<eng::BoxCollider>()) size = box->size();
        MeshRenderer& r = rendererOf(*arm);
        r.mesh = eng::meshes::roundedBox(size, 0.02f, 2);
        r.setMaterial(l.frame);
        r.receiveBlobShadows = false;
    }
    if (Object* bracket = parts.basket->findChild("Bracket")) {
        Vec3 size{0.12f, 0.04f, 0.1f};
        if (auto* box = bracket->getComponent<eng::BoxCollider>()) size = box->size();
        MeshRenderer& r = rendererOf(*bracket);
        r.mesh = eng::meshes::box(size);
        r.setMaterial(l.ring);
        r.receiveBlobShadows = false;
    }
}

void dressNet(Object& net, const Looks& l) {
    MeshRenderer& r = rendererOf(net);
    if (auto* cloth = net.getComponent<eng::Cloth>()) r.mesh = cloth->mesh();
    r.setMaterial(l.net);
    r.receiveBlobShadows = false;
}

// ---------------------------------------------------------------- light and backdrop

void addLight(eng::Engine& engine) {
    Object& sun = engine.createObject("Sun");
    // From above and behind the player's right shoulder, warm; the ambient is the cool
    // of an arena's fill lights.
    sun.transform().setLocalRotation(eng::Quat::euler(52, -24, 0));
    auto& light = sun.addComponent<eng::DirectionalLight>();
    light.color = pal::kSunLight;
    light.intensity = 1.0f;
    light.ambient = pal::kAmbient;
}

void placeBackdrop(Object& backdrop, Object* camera) {
    auto* sprite = backdrop.getComponent<eng::SpriteRenderer>();
    if (!sprite) return;
    sprite->sortingOrder = -100;  // behind every other see-through thing
    auto& fit = backdrop.addComponent<FitBackdropToView>();
    if (camera) fit.camera = camera->getComponent<eng::Camera>();
    // The top of the back wall's pad: the horizon shows just above it.
    fit.horizonAnchor = {0, floorY(kCourtBackZ) + 0.55f, kCourtBackZ};
    fit.fit();
}

}  // namespace

void dressGameScene(eng::Engine& engine, const GameSceneParts& parts) {
    eng::Resources& res = engine.resources();
    const Looks l = looks(res);
    MeshRenderer* court = nullptr;
    if (parts.floor) {
        dressFloor(*parts.floor);
        court = parts.floor->getComponent<MeshRenderer>();
    }

    const float panelHeight = 2.35f;
    for (Object* wall : parts.walls) {
        if (!wall) continue;
        const std::string& name = wall->name();
        if (name == "wall_front") {
            // Low: the camera stands just behind it.
            dressPad(*wall, padMesh(*wall, kFrontWallZ - 0.32f, kFrontWallZ, 0.08f), court, l);
        } else if (name == "wall_top") {
            dressPad(*wall, padMesh(*wall, kCourtBackZ, kCourtBackZ + 0.3f, 0.55f), court, l);
        } else if (name == "wall_left" || name == "wall_right") {
            dressBank(*wall, court);
        } else if (name == "side_left" || name == "side_right") {
            MeshRenderer& r = rendererOf(*wall);
            r.mesh = sidePanelMesh(*wall, name == "side_left" ? -1.0f : 1.0f, panelHeight);
            r.materials = {l.metal, l.glass};
            r.receiveBlobShadows = false;
        }
        // The ceiling stays unseen: the view opens onto the backdrop above the court.
    }

    dressBasket(parts, l);
    if (parts.net) dressNet(*parts.net, l);
    addLight(engine);
    if (parts.camera)
        if (auto* cam = parts.camera->getComponent<eng::Camera>())
            cam->background = pal::kArenaDark;
    if (parts.backdrop) placeBackdrop(*parts.backdrop, parts.camera);
}

std::shared_ptr<eng::MeshDetail> makeBallDetail(float radius) {
    auto detail = eng::meshes::sphereDetail(
        radius, std::vector<int>(kBallDetailSegments.begin(), kBallDetailSegments.end()));
    // The engine's sphere turns u the other way round (to the right seen from outside,
    // i.e. from +z toward -x); the painter's longitude turns toward +x. Mirrored here,
    // u = 0 and u = 1 swap columns at the back and the picture's seams land where painted.
    for (const eng::DetailLevel& level : detail->levels) {
        for (eng::Vertex& v : level.mesh->vertices)
            v.uv.x = 1 - v.uv.x;
        level.mesh->markChanged();
    }
    return detail;
}

void dressBall(eng::Object& ball, float radius) {
    auto* r = ball.getComponent<eng::MeshRenderer>();
    if (!r) return;
    // One sphere for every ball of the engine (the balls then draw as one instanced call).
    eng::Resources& res = ball.engine().resources();
    const std::string path =
        "_Court/Meshes/Ball" + std::to_string(static_cast<int>(std::lround(radius * 1000)));
    r->detail =
        cached<eng::MeshDetail>(res, path + "/Detail", [radius] { return makeBallDetail(radius); });
    r->mesh = r->detail->levels.front().mesh;
    // A ball is round: others' shadows would land on its bounds' flat top.
    r->receiveBlobShadows = false;
}

std::vector<std::shared_ptr<eng::Texture>> courtPictures() {
    return {boardTexture(), netTexture()};
}

}  // namespace hoop::art
