/*
 * Turns a collider and a world scale into a Bullet shape with the inertia per unit mass, inner
 * radius and offset that go with it. buildShape picks one builder by the collider's type, and each
 * builder fills the same ShapeSet. The scale is worked into the dimensions, so a shape fits only
 * the scale it was built at, which is kept in builtScale. The builders share one Clamper, whose
 * reference to the caller's flag limits the warnings to one for as long as the caller keeps that
 * flag set.
 */
#include "engine/physics/detail/shape_builder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace eng::detail {
namespace {

// Bullet's default collision margin; thin boxes get a smaller one so that the margin
// never eats the whole box.
constexpr float kBoxMargin = 0.04f;

float maxAbs(Vec3 s) {
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

// Signs are ignored, so a mirrored scale such as (-1, 1, 1) counts as uniform. The tolerance is
// relative above 1 and absolute below it: at scale 100 a spread of 0.01 still passes.
bool nonUniform(Vec3 s) {
    float hi = maxAbs(s);
    float lo = std::min({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return hi - lo > 1e-4f * std::max(hi, 1.0f);
}

struct Clamper {
    const Collider& c;
    bool& warned;
    // A NaN fails this comparison too, so it is replaced by the minimum like any size that is too
    // small.
    float operator()(float v, const char* what) {
        if (v >= kMinColliderSize) return v;
        if (!warned) {
            log::warningf("object \"%s\": collider %s %g at this scale is too small; clamped to %g",
                          c.object().name().c_str(), what, static_cast<double>(v),
                          static_cast<double>(kMinColliderSize));
            warned = true;
        }
        return kMinColliderSize;
    }
};

// Shares its flag with Clamper: once this has warned, a size clamped later in the same build is
// clamped silently.
void warnNonUniform(const Collider& c, Vec3 s, bool& warned, const char* kind) {
    if (warned || !nonUniform(s)) return;
    log::warningf(
        "object \"%s\": %s collider under a non-uniform scale (%g, %g, %g); the largest "
        "component is used",
        c.object().name().c_str(), kind, static_cast<double>(s.x), static_cast<double>(s.y),
        static_cast<double>(s.z));
    warned = true;
}

void buildSphere(const SphereCollider& c, Vec3 scale, Clamper& clamp, ShapeSet& out) {
    warnNonUniform(c, scale, clamp.warned, "sphere");
    float r = clamp(c.radius() * maxAbs(scale), "radius");
    out.shape = std::make_unique<btSphereShape>(r);
    // A solid sphere, 2/5 r² about every axis.
    out.inertiaPerMass = btVector3(1, 1, 1) * (0.4f * r * r);
    out.innerRadius = r;
}

void buildBox(const BoxCollider& c, Vec3 scale, Clamper& clamp, ShapeSet& out) {
    Vec3 s = c.size();
    // Full edges are clamped before halving, so a half extent is at least half of
    // kMinColliderSize.
    Vec3 half =
        Vec3{clamp(s.x * std::fabs(scale.x), "size x"), clamp(s.y * std::fabs(scale.y), "size y"),
             clamp(s.z * std::fabs(scale.z), "size z")} *
        0.5f;
    auto box = std::make_unique<btBoxShape>(toBt(half));
    float smallest = std::min({half.x, half.y, half.z});
    // Half the smallest half extent at most: an edge of 0.1 gives a half extent of 0.05 and a
    // margin of 0.025 instead of 0.04. Bullet's setMargin keeps the box's outer size and shrinks
    // the core instead.
    box->setMargin(std::min(kBoxMargin, 0.5f * smallest));
    out.shape = std::move(box);
    out.inertiaPerMass =
        btVector3(half.y * half.y + half.z * half.z, half.x * half.x + half.z * half.z,
                  half.x * half.x + half.y * half.y) /
        3.0f;
    out.innerRadius = smallest;
}

// The height includes both caps. Along Y with radius 0.5, height 2 and scale (1, 3, 2), the radius
// becomes 1, the total 6 and the cylinder between the caps 4.
void buildCapsule(const CapsuleCollider& c, Vec3 scale, Clamper& clamp, ShapeSet& out) {
    int axis = static_cast<int>(c.direction());
    Vec3 a{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    float along = a[axis];
    float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    float r = clamp(c.radius() * across, "radius");
    // A height shorter than the two caps leaves a cylinder of zero, never a negative one; the
    // capsule is then a sphere.
    float total = std::max(c.height() * along, 2 * r);
    float cylinder = total - 2 * r;
    std::unique_ptr<btCapsuleShape> shape;
    switch (c.direction()) {
        case CapsuleCollider::Axis::X:
            shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            break;
        case CapsuleCollider::Axis::Y:
            shape = std::make_unique<btCapsuleShape>(r, cylinder);
            break;
        case CapsuleCollider::Axis::Z:
            shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
    }
    // Mass 1 makes this the inertia per unit mass. It has to come before the move, which leaves
    // the local pointer empty.
    shape->calculateLocalInertia(1, out.inertiaPerMass);
    out.shape = std::move(shape);
    out.innerRadius = r;
}

void buildTorus(const TorusCollider& c, Vec3 scale, Clamper& clamp, ShapeSet& out) {
    warnNonUniform(c, scale, clamp.warned, "torus");
    float s = maxAbs(scale);
    float major = clamp(c.majorRadius() * s, "major radius");
    float tube = clamp(c.tubeRadius() * s, "tube radius");
    int n = c.segments();
    // Half the angle one segment spans.
    float half = kPi / static_cast<float>(n);
    // Chord ends on a circle a little larger than the major radius, so that the chain
    // runs as far outside the true ring at its joints as inside it at mid-chord.
    float vertexRadius = 2 * major / (1 + std::cos(half));
    // With 12 segments and major radius 1, the joints lie at about 1.017, the mid-chords at 0.983,
    // and each chord is about 0.527 long.
    float chord = 2 * vertexRadius * std::sin(half);
    auto part = std::make_unique<btCapsuleShapeZ>(tube, chord);
    auto ring = std::make_unique<btCompoundShape>(true, n);
    float midRadius = vertexRadius * std::cos(half);
    for (int i = 0; i < n; ++i) {
        // Odd multiples of the half angle put each capsule at its segment's middle: four segments
        // sit at 45, 135, 225 and 315 degrees.
        float phi = (2 * static_cast<float>(i) + 1) * half;
        btTransform t;
        // About y by -phi turns the capsule's z axis onto the ring's tangent at phi.
        t.setRotation(btQuaternion(btVector3(0, 1, 0), -phi));
        t.setOrigin(btVector3(midRadius * std::cos(phi), 0, midRadius * std::sin(phi)));
        // Each child is the same capsule, and a btCompoundShape does not own its children, so
        // out.part has to live as long as out.shape.
        ring->addChildShape(t, part.get());
        out.partPlacements.push_back(t);
    }
    // A thin torus: axis J = R² + 3/4 r², diameters R²/2 + 5/8 r² (per unit mass).
    float axial = major * major + 0.75f * tube * tube;
    float diametral = 0.5f * major * major + 0.625f * tube * tube;
    // The ring lies in the xz plane, so the axial value belongs to y.
    out.inertiaPerMass = btVector3(diametral, axial, diametral);
    out.innerRadius = tube;
    out.part = std::move(part);
    out.shape = std::move(ring);
}

}  // namespace

ShapeSet buildShape(const Collider& c, Vec3 scale, bool& warned) {
    ShapeSet out;
    Clamper clamp{c, warned};
    switch (c.type()) {
        case Collider::Type::Sphere:
            buildSphere(static_cast<const SphereCollider&>(c), scale, clamp, out);
            break;
        case Collider::Type::Box:
            buildBox(static_cast<const BoxCollider&>(c), scale, clamp, out);
            break;
        case Collider::Type::Capsule:
            buildCapsule(static_cast<const CapsuleCollider&>(c), scale, clamp, out);
            break;
        case Collider::Type::Torus:
            buildTorus(static_cast<const TorusCollider&>(c), scale, clamp, out);
            break;
    }
    // The scale goes in as given, signs included, though the sizes use absolute values. The
    // parameter hides the function of the same name, hence the qualifier.
    out.offset = eng::scale(c.center(), scale);
    out.builtScale = scale;
    return out;
}

}  // namespace eng::detail
