#include "engine/physics/cloth.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/bindings.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderers.hpp"

namespace eng {
namespace {

float uniformScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z), 1e-6f});
}

Vec3 vmin(Vec3 a, Vec3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 vmax(Vec3 a, Vec3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

}  // namespace

Cloth::Cloth() : mesh_(std::make_shared<Mesh>()) {
    mesh_->name = "cloth";
}

Cloth::~Cloth() = default;

void Cloth::buildTube(const Tube& in) {
    Tube t = in;
    auto fixInt = [&](int& v, int lo, int hi, const char* what) {
        int c = std::clamp(v, lo, hi);
        if (c != v)
            log::warningf("object \"%s\": cloth %s %d outside %d..%d; clamped",
                          object().name().c_str(), what, v, lo, hi);
        v = c;
    };
    auto fixSize = [&](float& v, float fallback, const char* what) {
        if (std::isfinite(v) && v > 0) return;
        log::warningf("object \"%s\": cloth %s %g is not positive; %g is used",
                      object().name().c_str(), what, static_cast<double>(v),
                      static_cast<double>(fallback));
        v = fallback;
    };
    fixInt(t.columns, 3, 64, "columns");
    fixInt(t.rows, 2, 64, "rows");
    fixSize(t.topRadius, Tube{}.topRadius, "top radius");
    fixSize(t.bottomRadius, Tube{}.bottomRadius, "bottom radius");
    fixSize(t.length, Tube{}.length, "length");

    const int cols = t.columns, rows = t.rows;
    const size_t n = static_cast<size_t>(cols * rows);
    auto index = [cols](int c, int r) { return static_cast<std::uint32_t>(r * cols + (c % cols)); };
    restLocal_.resize(n);
    invMass_.resize(n);
    for (int r = 0; r < rows; ++r) {
        float f = static_cast<float>(r) / static_cast<float>(rows - 1);
        float radius = lerp(t.topRadius, t.bottomRadius, f);
        for (int c = 0; c < cols; ++c) {
            float a = 2 * kPi * static_cast<float>(c) / static_cast<float>(cols);
            restLocal_[index(c, r)] = {radius * std::cos(a), -t.length * f, radius * std::sin(a)};
            invMass_[index(c, r)] = r == 0 ? 0.0f : 1.0f;  // the top ring hangs on the rim
        }
    }

    // Rings around, strands down, and both diagonals so the net keeps its cone shape.
    links_.clear();
    restLocalLength_.clear();
    auto link = [&](std::uint32_t a, std::uint32_t b) {
        if (invMass_[a] == 0 && invMass_[b] == 0) return;
        links_.push_back({a, b, 0});
        restLocalLength_.push_back(distance(restLocal_[a], restLocal_[b]));
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            link(index(c, r), index(c + 1, r));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < cols; ++c)
            link(index(c, r), index(c, r + 1));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            link(index(c, r), index(c + 1, r + 1));
            link(index(c + 1, r), index(c, r + 1));
        }

    // The mesh repeats the first column at the seam so the texture wraps.
    Mesh& m = *mesh_;
    const int vcols = cols + 1;
    m.vertices.assign(static_cast<size_t>(vcols * rows), Vertex{});
    vertexParticle_.resize(m.vertices.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < vcols; ++c) {
            size_t v = static_cast<size_t>(r * vcols + c);
            vertexParticle_[v] = index(c, r);
            m.vertices[v].uv = {static_cast<float>(c) / static_cast<float>(cols),
                                1.0f - static_cast<float>(r) / static_cast<float>(rows - 1)};
        }
    m.indices.clear();
    m.subMeshes.clear();
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto v = [&](int cc, int rr) { return static_cast<std::uint32_t>(rr * vcols + cc); };
            // Clockwise seen from outside (see Mesh).
            m.indices.insert(m.indices.end(), {v(c, r), v(c + 1, r), v(c, r + 1)});
            m.indices.insert(m.indices.end(), {v(c + 1, r), v(c + 1, r + 1), v(c, r + 1)});
        }
    normalScratch_.assign(n, Vec3{});
    position_.resize(n);
    previous_.resize(n);
    if (auto* renderer = object().getComponent<MeshRenderer>(); renderer && !renderer->mesh)
        renderer->mesh = mesh_;
    resetToRest();
}

void Cloth::setDamping(float d) {
    if (!std::isfinite(d)) {
        log::warningf("object \"%s\": cloth damping refused: not finite", object().name().c_str());
        return;
    }
    damping_ = clamp01(d);
}

void Cloth::setSolverIterations(int n) {
    iterations_ = std::clamp(n, 1, 32);
}

void Cloth::setCollisionMargin(float m) {
    if (!std::isfinite(m) || m < 0) {
        log::warningf("object \"%s\": cloth collision margin %g refused", object().name().c_str(),
                      static_cast<double>(m));
        return;
    }
    margin_ = m;
}

void Cloth::setSphereColliders(const std::vector<ClothSphereColliderPair>& pairs) {
    pairs_ = pairs;
    spheres_.reserve(pairs_.size());
}

void Cloth::setPinned(int i, bool pinned) {
    if (i < 0 || i >= particleCount()) {
        log::warningf("object \"%s\": cloth particle %d does not exist", object().name().c_str(),
                      i);
        return;
    }
    invMass_[static_cast<size_t>(i)] = pinned ? 0.0f : 1.0f;
}

void Cloth::resetToRest() {
    if (position_.empty()) return;
    const Mat4& m = transform().localToWorldMatrix();
    for (size_t i = 0; i < position_.size(); ++i)
        position_[i] = previous_[i] = m.transformPoint(restLocal_[i]);
    restScale_ = uniformScale(transform());
    for (size_t k = 0; k < links_.size(); ++k)
        links_[k].rest = restLocalLength_[k] * restScale_;
    updateMesh();
}

void Cloth::OnEnable() {
    world_ = PhysicsWorld::of(engine());
    if (!world_) {
        detail::warnNoWorld(object());
    } else {
        world_->addCloth(*this);
    }
    resetToRest();
}

void Cloth::OnDisable() {
    if (PhysicsWorld* w = world_) {
        world_ = nullptr;
        w->removeCloth(*this);
    }
}

void Cloth::gatherSpheres(Vec3 boxMin, Vec3 boxMax) {
    spheres_.clear();
    for (const ClothSphereColliderPair& pair : pairs_) {
        const SphereCollider* a = pair.first.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        Sphere s;
        s.a = a->worldCenter();
        s.ra = a->worldRadius() + margin_;
        const SphereCollider* b = pair.second.get();
        if (b && b->isActiveAndEnabled()) {
            s.b = b->worldCenter();
            s.rb = b->worldRadius() + margin_;
        } else {
            s.b = s.a;
            s.rb = s.ra;
        }
        Vec3 lo = vmin(s.a - Vec3::one() * s.ra, s.b - Vec3::one() * s.rb);
        Vec3 hi = vmax(s.a + Vec3::one() * s.ra, s.b + Vec3::one() * s.rb);
        // Balls far from the net cost nothing more.
        if (hi.x < boxMin.x || hi.y < boxMin.y || hi.z < boxMin.z || lo.x > boxMax.x ||
            lo.y > boxMax.y || lo.z > boxMax.z)
            continue;
        spheres_.push_back(s);
    }
}

void Cloth::collide(Vec3& p) const {
    for (const Sphere& s : spheres_) {
        Vec3 c = s.a;
        float r = s.ra;
        if (s.a != s.b) {
            Vec3 ab = s.b - s.a;
            float t = clamp01(dot(p - s.a, ab) / std::max(dot(ab, ab), 1e-12f));
            c = s.a + ab * t;
            r = lerp(s.ra, s.rb, t);
        }
        Vec3 d = p - c;
        float d2 = dot(d, d);
        if (d2 >= r * r) continue;
        float len = std::sqrt(d2);
        // A particle right at the centre leaves upward, as good a way out as any.
        p = len > 1e-6f ? c + d * (r / len) : c + Vec3::up() * r;
    }
}

void Cloth::simulate(float dt, Vec3 gravity) {
    if (position_.empty()) return;
    const Transform& t = transform();
    if (float s = uniformScale(t); s != restScale_) {
        restScale_ = s;
        for (size_t k = 0; k < links_.size(); ++k)
            links_[k].rest = restLocalLength_[k] * s;
    }
    const Mat4& m = t.localToWorldMatrix();
    const Vec3 drift = (useGravity_ ? gravity : Vec3{}) * (dt * dt);
    const float keep = 1.0f - damping_;
    Vec3 lo = position_[0], hi = position_[0];
    const size_t n = position_.size();
    for (size_t i = 0; i < n; ++i) {
        Vec3& p = position_[i];
        if (invMass_[i] == 0) {
            p = previous_[i] = m.transformPoint(restLocal_[i]);
        } else {
            Vec3 v = (p - previous_[i]) * keep;
            previous_[i] = p;
            p += v + drift;
        }
        lo = vmin(lo, p);
        hi = vmax(hi, p);
    }
    for (int it = 0; it < iterations_; ++it) {
        for (const Link& l : links_) {
            Vec3& a = position_[l.a];
            Vec3& b = position_[l.b];
            Vec3 d = b - a;
            float len2 = dot(d, d);
            if (len2 < 1e-12f) continue;
            float wa = invMass_[l.a], wb = invMass_[l.b];
            if (wa + wb == 0) continue;  // both pinned (setPinned)
            float len = std::sqrt(len2);
            Vec3 corr = d * ((len - l.rest) / (len * (wa + wb)));
            a += corr * wa;
            b -= corr * wb;
        }
    }
    // Constraints move particles by well under a link's length.
    float slack = links_.empty() ? 0.0f : links_[0].rest;
    gatherSpheres(lo - Vec3::one() * slack, hi + Vec3::one() * slack);
    if (!spheres_.empty())
        for (size_t i = 0; i < n; ++i)
            if (invMass_[i] != 0) collide(position_[i]);
    updateMesh();
}

void Cloth::updateMesh() {
    Mesh& mesh = *mesh_;
    if (mesh.vertices.empty()) return;
    const Mat4 toLocal = transform().worldToLocalMatrix();
    for (size_t v = 0; v < mesh.vertices.size(); ++v)
        mesh.vertices[v].position = toLocal.transformPoint(position_[vertexParticle_[v]]);
    // Normals per particle, so the seam's two copies agree.
    std::fill(normalScratch_.begin(), normalScratch_.end(), Vec3{});
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        std::uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
        Vec3 a = mesh.vertices[ia].position;
        Vec3 n = cross(mesh.vertices[ib].position - a, mesh.vertices[ic].position - a);
        normalScratch_[vertexParticle_[ia]] += n;
        normalScratch_[vertexParticle_[ib]] += n;
        normalScratch_[vertexParticle_[ic]] += n;
    }
    for (size_t v = 0; v < mesh.vertices.size(); ++v)
        mesh.vertices[v].normal = normalScratch_[vertexParticle_[v]].normalized();
    mesh.markChanged();
}

}  // namespace eng
