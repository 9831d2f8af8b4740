#pragma once
// A small particle cloth of our own, for the basket's net: position-based Verlet
// particles on a grid wrapped into a tube, held together by distance constraints along
// each ring and down each strand, pulled by gravity, slowed by damping. Pinned
// particles (the top ring) follow the object's transform, so the net stays on the rim
// as the basket slides. The free particles collide with the sphere colliders handed
// over with setSphereColliders, and with nothing else; the cloth never pushes a rigid
// body.
//
// The cloth owns its mesh, in the object's space, updated in place every fixed step
// (markChanged): a MeshRenderer on the same object draws it. The physics world steps
// every enabled cloth after the rigid bodies, so it sees the balls where they are now;
// when nothing will draw the frames it skips them (skipStep).
//
// The solver works on whole rows at a time (strands between two rows, then each ring)
// with a square-root-free length correction, so the compiler turns it into vector
// code: a 12 × 12 net costs a few microseconds a step.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace eng {

class Mesh;
class PhysicsWorld;
class SphereCollider;

// One collision volume for the cloth: the first sphere, or with a second one the
// tapered capsule between the two. A pair whose first collider is gone or inactive is
// skipped (a missing or inactive second one leaves the first sphere alone).
struct ClothSphereColliderPair {
    Ref<SphereCollider> first;
    Ref<SphereCollider> second;
};

class Cloth : public Component {
public:
    // A grid of `columns` around by `rows` down wrapped into a cone: the top row is a
    // circle of topRadius at the object's origin (pinned), the bottom row a circle of
    // bottomRadius `length` below it, in the object's space.
    struct Tube {
        int columns = 12;
        int rows = 12;
        float topRadius = 0.25f;
        float bottomRadius = 0.15f;
        float length = 0.45f;
    };

    Cloth();
    ~Cloth() override;

    // Replaces particles, constraints and mesh, and hands the mesh to a MeshRenderer on
    // the object when that has none. Bad sizes are warned about and fixed.
    void buildTube(const Tube& tube);

    // Fraction of its velocity a particle loses per step, 0..1.
    float damping() const { return damping_; }
    void setDamping(float d);
    // Constraint passes per step, 1..32.
    int solverIterations() const { return iterations_; }
    void setSolverIterations(int n);
    // How far particles keep off the spheres' surfaces.
    float collisionMargin() const { return margin_; }
    void setCollisionMargin(float m);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on) { useGravity_ = on; }

    // Replaces the previous set.
    void setSphereColliders(const std::vector<ClothSphereColliderPair>& pairs);
    const std::vector<ClothSphereColliderPair>& sphereColliders() const { return pairs_; }

    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    // Particle i is column i % columns of row i / columns (row 0 is the top ring).
    int particleCount() const { return columns_ * rows_; }
    // World space.
    Vec3 particle(int i) const {
        size_t k = slot(i);
        return {x_[k], y_[k], z_[k]};
    }
    bool isPinned(int i) const { return w_[slot(i)] == 0.0f; }
    void setPinned(int i, bool pinned);
    // Puts every particle back on the rest shape at the transform's current placement.
    void resetToRest();
    // A push (a basket's swish): every free particle gains `velocity` (world units per
    // second) and `outward` along its level direction away from the tube's axis, both
    // scaled by how far down the tube its row hangs (0 at the top ring, 1 at the bottom).
    // It moves the previous positions only, so the next steps carry it out; like all of
    // the cloth it moves no rigid body.
    void push(Vec3 velocity, float outward = 0);

    void OnEnable() override;
    void OnDisable() override;

    // One step: called by the physics world in its fixed step.
    void simulate(float dt, Vec3 gravity);
    // A step nobody will see (Engine::framesSeen is off): the cloth stands still, and
    // the next simulate puts it back on its rest shape first. Nothing else reads the
    // cloth, so skipping it changes nothing but the picture.
    void skipStep() { skipped_ = true; }

private:
    struct Sphere {
        Vec3 a, b;     // centres (equal for a lone sphere)
        float ra, rb;  // radii, margin included
    };
    // Rows are stored `stride_` = columns + 1 apart: the spare slot after each row
    // holds a copy of its first particle, so a ring's closing link needs no special case.
    size_t slot(int i) const {
        return static_cast<size_t>(i / columns_) * stride_ + static_cast<size_t>(i % columns_);
    }
    void weigh();
    void scaleRestLengths(float scale);
    void solveStrands(int row);
    void solveRings();
    void gatherSpheres(Vec3 boxMin, Vec3 boxMax);
    void collide(size_t i);
    void updateMesh();

    int columns_ = 0, rows_ = 0;
    size_t stride_ = 0;
    // Everything below is per slot (row * stride + column); spare slots weigh nothing.
    std::vector<Vec3> restLocal_;        // object space
    std::vector<float> x_, y_, z_;       // world space, one array per coordinate
    std::vector<float> px_, py_, pz_;    // previous positions
    std::vector<float> w_;               // inverse mass, 0: pinned
    std::vector<std::uint32_t> pinned_;  // slots
    // Strand links join (r, c) and (r + 1, c); ring links (r, c) and (r, c + 1),
    // wrapping. Indexed by the slot at the link's first end.
    std::vector<float> strandLocal_, ringLocal_;  // rest lengths, object space
    std::vector<float> strandRest2_, ringRest2_;  // squared, world space
    std::vector<float> strandA_, strandB_;        // shares of the correction
    std::vector<float> ringA_, ringBPrev_;        // ringBPrev_[s]: share of s in the link before it
    std::vector<float> cx_, cy_, cz_;             // ring corrections, one slot ahead (scratch)
    std::vector<float> lx_, ly_, lz_;             // object-space positions (mesh scratch)
    std::vector<float> nx_, ny_, nz_;             // normals (mesh scratch)
    std::vector<std::uint32_t> vertexParticle_;   // mesh vertex -> slot
    std::vector<ClothSphereColliderPair> pairs_;
    std::vector<Sphere> spheres_;  // this step's live volumes
    std::shared_ptr<Mesh> mesh_;
    float restScale_ = 1.0f;
    float damping_ = 0.05f;
    int iterations_ = 3;
    float margin_ = 0.01f;
    float lastStep_ = 0.02f;  // the last step's length: a push is a velocity over it
    bool useGravity_ = true;
    bool skipped_ = false;  // steps were skipped: rest shape before the next one
    PhysicsWorld* world_ = nullptr;
    friend class PhysicsWorld;
};

}  // namespace eng
