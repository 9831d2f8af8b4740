/*
 * Hangs simple meshes on the joints of a rig, so that moving a joint carries its looks along. The
 * six flat materials come from the engine's resources by path and are created there when missing;
 * then one child object with a MeshRenderer is added for each piece. Nothing checks for pieces
 * added earlier, so a rig should be dressed once.
 */
#include "game/art/thrower_art.hpp"

#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/render/material.hpp"
#include "engine/render/primitives.hpp"
#include "engine/render/renderers.hpp"
#include "game/art/palette.hpp"

namespace hoop::art {

namespace pal = palette;
using eng::Color;
using eng::Material;
using eng::Object;
using eng::Vec3;
using namespace thrower;

namespace {

// Looks the material up by name before creating it, so several figures share one. When it is
// found, `c` and `specular` are ignored: a different look needs a different name.
std::shared_ptr<Material> flat(eng::Resources& res, const char* name, Color c, float specular) {
    std::string path = std::string("_Thrower/Materials/") + name;
    if (auto found = res.findShared<Material>(path)) return found;
    auto m = Material::create(name, c);
    m->specular = specular;
    m->shininess = 12;
    m->rimLight = 0.12f;
    res.add(path, m);
    return m;
}

// A part of the figure: a child of `joint` placed at `offset`, drawn with `mesh`.
void part(eng::Engine& e, Object* joint, const char* name, Vec3 offset,
          std::shared_ptr<eng::Mesh> mesh, std::shared_ptr<Material> material,
          eng::Quat rotation = {}) {
    // A rig may lack joints; their pieces are simply left out.
    if (!joint) return;
    Object& o = e.createObject(name, joint);
    o.transform().setLocalPosition(offset);
    o.transform().setLocalRotation(rotation);
    auto& r = o.addComponent<eng::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = {std::move(material)};
}

}  // namespace

void dressThrower(eng::Engine& e, const ThrowerParts& p) {
    eng::Resources& res = e.resources();
    auto jersey = flat(res, "jersey", pal::kTrimRed, 0.15f);
    auto trim = flat(res, "trim", pal::kSnow, 0.2f);
    auto shorts = flat(res, "shorts", pal::kNavy, 0.15f);
    auto skin = flat(res, "skin", pal::kMaple, 0.25f);
    auto hair = flat(res, "hair", pal::kSeamBlack, 0.3f);
    auto shoes = flat(res, "shoes", pal::kSnow, 0.35f);

    // Few facets on purpose: the figure reads as a toy, not a person.
    namespace mesh = eng::meshes;
    part(e, p.hips, "ShortsLook", {0, 0.0f, 0}, mesh::box({0.32f, 0.16f, 0.2f}), shorts);
    for (Object* leg : {p.legL, p.legR}) {
        // Thigh and shin overlap a little so no gap shows: the thigh spans -0.04 to -0.30 and the
        // shin -0.28 to -0.58. The shoe's sole lies at -0.625, about kHipHeight below the joint.
        part(e, leg, "ThighLook", {0, -0.17f, 0}, mesh::cylinder(0.065f, 0.26f, 6), shorts);
        part(e, leg, "ShinLook", {0, -0.43f, 0}, mesh::cylinder(0.05f, 0.3f, 6), skin);
        part(e, leg, "ShoeLook", {0, -0.59f, 0.04f}, mesh::box({0.11f, 0.07f, 0.2f}), shoes);
    }
    part(e, p.torso, "JerseyLook", {0, 0.23f, 0}, mesh::box({0.34f, 0.42f, 0.2f}), jersey);
    // The jersey's front face is at z = 0.1; the number spans 0.099 to 0.103, so it stands just
    // proud of the cloth and the two faces do not flicker.
    part(e, p.torso, "NumberLook", {0, 0.27f, 0.101f}, mesh::box({0.12f, 0.14f, 0.004f}), trim);
    part(e, p.torso, "NeckLook", {0, 0.46f, 0}, mesh::cylinder(0.045f, 0.08f, 6), skin);
    part(e, p.head, "HeadLook", {}, mesh::sphere(0.12f, 8, 6), skin);
    // Raised and set back from the head's centre, so it covers the crown while the head's front,
    // toward +z, stays bare as the face.
    part(e, p.head, "HairLook", {0, 0.045f, -0.015f}, mesh::sphere(0.115f, 8, 4), hair);
    for (Object* shoulder : {p.upperArmL, p.upperArmR}) {
        part(e, shoulder, "SleeveLook", {0, -0.04f, 0}, mesh::box({0.1f, 0.1f, 0.1f}), jersey);
        // Centred half its length below the shoulder, so the arm runs from the joint down to where
        // the elbow belongs. The forearm does the same with kForearm.
        part(e, shoulder, "UpperArmLook", {0, -kUpperArm / 2, 0},
             mesh::cylinder(0.04f, kUpperArm, 6), skin);
    }
    for (Object* elbow : {p.forearmL, p.forearmR})
        part(e, elbow, "ForearmLook", {0, -kForearm / 2, 0}, mesh::cylinder(0.035f, kForearm, 6),
             skin);
    for (Object* hand : {p.handL, p.handR})
        part(e, hand, "HandLook", {0, -0.04f, 0}, mesh::sphere(0.05f, 6, 4), skin);
}

}  // namespace hoop::art
