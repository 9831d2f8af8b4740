#include "engine/physics/cloth.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/no_world.hpp"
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

// How much of a link's correction falls to each end: inverse masses over their sum.
void shares(float wa, float wb, float& a, float& b) {
    float w = wa + wb;
    a = w > 0 ? wa / w : 0.0f;
    b = w > 0 ? wb / w : 0.0f;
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
    columns_ = cols;
    rows_ = rows;
    stride_ = static_cast<size_t>(cols) + 1;
    // One more slot at the very end: the last ring's spare copy is read one further.
    const size_t slots = stride_ * static_cast<size_t>(rows) + 1;
    auto at = [&](int c, int r) {
        return static_cast<size_t>(r) * stride_ + static_cast<size_t>(c % cols);
    };
    restLocal_.assign(slots, Vec3{});
    w_.assign(slots, 0.0f);
    for (int r = 0; r < rows; ++r) {
        float f = static_cast<float>(r) / static_cast<float>(rows - 1);
        float radius = lerp(t.topRadius, t.bottomRadius, f);
        for (int c = 0; c < cols; ++c) {
            float a = 2 * kPi * static_cast<float>(c) / static_cast<float>(cols);
            restLocal_[at(c, r)] = {radius * std::cos(a), -t.length * f, radius * std::sin(a)};
            w_[at(c, r)] = r == 0 ? 0.0f : 1.0f;  // the top ring hangs on the rim
        }
    }
    strandLocal_.assign(slots, 0.0f);
    ringLocal_.assign(slots, 0.0f);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            ringLocal_[at(c, r)] = distance(restLocal_[at(c, r)], restLocal_[at(c + 1, r)]);
            if (r + 1 < rows)
                strandLocal_[at(c, r)] = distance(restLocal_[at(c, r)], restLocal_[at(c, r + 1)]);
        }
    for (auto* v : {&strandRest2_, &ringRest2_, &strandA_, &strandB_, &ringA_, &ringBPrev_, &x_,
                    &y_, &z_, &px_, &py_, &pz_})
        v->assign(slots, 0.0f);
    for (auto* v : {&cx_, &cy_, &cz_})
        v->assign(slots + 1, 0.0f);
    weigh();

    // The mesh repeats the first column at the seam so the texture wraps.
    Mesh& m = *mesh_;
    const int vcols = cols + 1;
    m.vertices.assign(static_cast<size_t>(vcols * rows), Vertex{});
    vertexParticle_.resize(m.vertices.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < vcols; ++c) {
            size_t v = static_cast<size_t>(r * vcols + c);
            vertexParticle_[v] = static_cast<std::uint32_t>(at(c, r));
            m.vertices[v].uv = {static_cast<float>(c) / static_cast<float>(cols),
                                1.0f - static_cast<float>(r) / static_cast<float>(rows - 1)};
        }
    m.indices.clear();
    m.subMeshes.clear();
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto v = [&](int cc, int rr) { return static_cast<std::uint32_t>(rr * vcols + cc); };
            // Clockwise seen from outside (see Mesh).
            const std::uint32_t tri[6] = {v(c, r),     v(c + 1, r),     v(c, r + 1),
                                          v(c + 1, r), v(c + 1, r + 1), v(c, r + 1)};
            m.indices.insert(m.indices.end(), std::begin(tri), std::end(tri));
        }
    for (auto* v : {&lx_, &ly_, &lz_, &nx_, &ny_, &nz_})
        v->assign(slots, 0.0f);
    if (auto* renderer = object().getComponent<MeshRenderer>(); renderer && !renderer->mesh)
        renderer->mesh = mesh_;
    resetToRest();
}

void Cloth::weigh() {
    const int cols = columns_;
    pinned_.clear();
    std::fill(ringA_.begin(), ringA_.end(), 0.0f);
    std::fill(ringBPrev_.begin(), ringBPrev_.end(), 0.0f);
    std::fill(strandA_.begin(), strandA_.end(), 0.0f);
    std::fill(strandB_.begin(), strandB_.end(), 0.0f);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols; ++c) {
            size_t s = static_cast<size_t>(r) * stride_ + static_cast<size_t>(c);
            size_t right = static_cast<size_t>(r) * stride_ + static_cast<size_t>((c + 1) % cols);
            if (w_[s] == 0) pinned_.push_back(static_cast<std::uint32_t>(s));
            // A ring is solved all at once (each particle hears both its links), so
            // each link moves its ends half as far.
            float a, b;
            shares(w_[s], w_[right], a, b);
            ringA_[s] = 0.5f * a;
            ringBPrev_[right] = 0.5f * b;
            if (r + 1 < rows_) shares(w_[s], w_[s + stride_], strandA_[s], strandB_[s]);
        }
}

void Cloth::scaleRestLengths(float scale) {
    restScale_ = scale;
    for (size_t i = 0; i < w_.size(); ++i) {
        float s = strandLocal_[i] * scale, g = ringLocal_[i] * scale;
        // Never zero (spare slots included): the correction divides by a sum of squares.
        strandRest2_[i] = std::max(s * s, 1e-12f);
        ringRest2_[i] = std::max(g * g, 1e-12f);
    }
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
    w_[slot(i)] = pinned ? 0.0f : 1.0f;
    weigh();
}

void Cloth::resetToRest() {
    if (w_.empty()) return;
    const Mat4& m = transform().localToWorldMatrix();
    for (size_t i = 0; i < w_.size(); ++i) {
        Vec3 p = m.transformPoint(restLocal_[i]);
        x_[i] = px_[i] = p.x;
        y_[i] = py_[i] = p.y;
        z_[i] = pz_[i] = p.z;
    }
    scaleRestLengths(uniformScale(transform()));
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

void Cloth::collide(size_t i) {
    Vec3 p{x_[i], y_[i], z_[i]};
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
    x_[i] = p.x;
    y_[i] = p.y;
    z_[i] = p.z;
}

// The length correction without a square root: (l² - rest²) / (l² + rest²) is
// (l - rest) / l to first order, and zero exactly at rest length. The loops take
// their arrays as restrict parameters of free functions: that is what lets the
// compiler prove the rows apart and turn them into vector code.
namespace {

void strandRow(float* __restrict ax, float* __restrict ay, float* __restrict az,
               float* __restrict bx, float* __restrict by, float* __restrict bz,
               const float* __restrict rest2, const float* __restrict ka,
               const float* __restrict kb, int n) {
    for (int c = 0; c < n; ++c) {
        float dx = bx[c] - ax[c], dy = by[c] - ay[c], dz = bz[c] - az[c];
        float l2 = dx * dx + dy * dy + dz * dz;
        float s = (l2 - rest2[c]) / (l2 + rest2[c]);
        float sa = s * ka[c], sb = s * kb[c];
        ax[c] += dx * sa;
        ay[c] += dy * sa;
        az[c] += dz * sa;
        bx[c] -= dx * sb;
        by[c] -= dy * sb;
        bz[c] -= dz * sb;
    }
}

// Corrections of the links (k, k + 1) of every ring at once, stored one slot ahead:
// c[k + 1]. A row's spare slot holds a copy of its first particle, so the link from
// the last column closes the ring; the link from a spare slot into the next row is
// computed too and never used.
void ringLinks(const float* __restrict x, const float* __restrict y, const float* __restrict z,
               const float* __restrict rest2, float* __restrict cx, float* __restrict cy,
               float* __restrict cz, size_t n) {
    for (size_t k = 0; k + 1 < n; ++k) {
        float dx = x[k + 1] - x[k], dy = y[k + 1] - y[k], dz = z[k + 1] - z[k];
        float l2 = dx * dx + dy * dy + dz * dz;
        float s = (l2 - rest2[k]) / (l2 + rest2[k]);
        cx[k + 1] = dx * s;
        cy[k + 1] = dy * s;
        cz[k + 1] = dz * s;
    }
}

// Each particle hears the link it starts (c[k + 1]) and the one it ends (c[k]).
void applyRings(float* __restrict x, float* __restrict y, float* __restrict z,
                const float* __restrict cx, const float* __restrict cy, const float* __restrict cz,
                const float* __restrict ka, const float* __restrict kbPrev, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        x[k] += cx[k + 1] * ka[k] - cx[k] * kbPrev[k];
        y[k] += cy[k + 1] * ka[k] - cy[k] * kbPrev[k];
        z[k] += cz[k + 1] * ka[k] - cz[k] * kbPrev[k];
    }
}

void toObjectSpace(const Mat4& m, const float* __restrict x, const float* __restrict y,
                   const float* __restrict z, float* __restrict lx, float* __restrict ly,
                   float* __restrict lz, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        lx[i] = m.m[0][0] * x[i] + m.m[1][0] * y[i] + m.m[2][0] * z[i] + m.m[3][0];
        ly[i] = m.m[0][1] * x[i] + m.m[1][1] * y[i] + m.m[2][1] * z[i] + m.m[3][1];
        lz[i] = m.m[0][2] * x[i] + m.m[1][2] * y[i] + m.m[2][2] * z[i] + m.m[3][2];
    }
}

// 1 / sqrt(v) without std::sqrt (which may set errno, and so stays scalar): the
// classic bit-level first guess and two Newton steps, good to about 5e-6.
inline float inverseSqrt(float v) {
    float y = std::bit_cast<float>(0x5f3759dfu - (std::bit_cast<std::uint32_t>(v) >> 1));
    y = y * (1.5f - 0.5f * v * y * y);
    return y * (1.5f - 0.5f * v * y * y);
}

// One row's normals: (next - here) × (below - above), normalised.
void gridNormals(const float* __restrict x, const float* __restrict y, const float* __restrict z,
                 const float* __restrict nextX, const float* __restrict nextY,
                 const float* __restrict nextZ, const float* __restrict upX,
                 const float* __restrict upY, const float* __restrict upZ,
                 const float* __restrict downX, const float* __restrict downY,
                 const float* __restrict downZ, float* __restrict nx, float* __restrict ny,
                 float* __restrict nz, size_t n) {
    for (size_t c = 0; c < n; ++c) {
        float ax = nextX[c] - x[c], ay = nextY[c] - y[c], az = nextZ[c] - z[c];
        float bx = downX[c] - upX[c], by = downY[c] - upY[c], bz = downZ[c] - upZ[c];
        float cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        // The tiny bias keeps a degenerate (zero) normal zero, without a branch.
        float k = inverseSqrt(cx * cx + cy * cy + cz * cz + 1e-30f);
        nx[c] = cx * k;
        ny[c] = cy * k;
        nz[c] = cz * k;
    }
}

void verlet(float* __restrict x, float* __restrict px, float keep, float drift, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        float next = x[i] + (x[i] - px[i]) * keep + drift;
        px[i] = x[i];
        x[i] = next;
    }
}

}  // namespace

void Cloth::solveStrands(int row) {
    const size_t at = static_cast<size_t>(row) * stride_;
    const size_t below = at + stride_;
    strandRow(&x_[at], &y_[at], &z_[at], &x_[below], &y_[below], &z_[below], &strandRest2_[at],
              &strandA_[at], &strandB_[at], columns_);
}

void Cloth::solveRings() {
    const size_t n = w_.size();
    const size_t cols = static_cast<size_t>(columns_);
    for (size_t at = 0; at + 1 < n; at += stride_) {
        x_[at + cols] = x_[at];
        y_[at + cols] = y_[at];
        z_[at + cols] = z_[at];
    }
    ringLinks(x_.data(), y_.data(), z_.data(), ringRest2_.data(), cx_.data(), cy_.data(),
              cz_.data(), n);
    // The closing link of each ring ends at its first particle: put it where that
    // particle looks for the link before it.
    for (size_t at = 0; at + 1 < n; at += stride_) {
        cx_[at] = cx_[at + cols];
        cy_[at] = cy_[at + cols];
        cz_[at] = cz_[at + cols];
    }
    applyRings(x_.data(), y_.data(), z_.data(), cx_.data(), cy_.data(), cz_.data(), ringA_.data(),
               ringBPrev_.data(), n);
}

void Cloth::push(Vec3 velocity, float outward) {
    if (w_.empty() || rows_ < 2) return;
    const Vec3 axis = transform().position();
    for (int r = 1; r < rows_; ++r) {
        const float share = static_cast<float>(r) / static_cast<float>(rows_ - 1);
        for (int c = 0; c < columns_; ++c) {
            const size_t s = static_cast<size_t>(r) * stride_ + static_cast<size_t>(c);
            if (w_[s] == 0) continue;
            Vec3 level{x_[s] - axis.x, 0, z_[s] - axis.z};
            const float len = level.length();
            Vec3 dv = velocity + (len > 1e-6f ? level * (outward / len) : Vec3{});
            dv = dv * (share * lastStep_);
            px_[s] -= dv.x;
            py_[s] -= dv.y;
            pz_[s] -= dv.z;
        }
    }
}

void Cloth::simulate(float dt, Vec3 gravity) {
    if (w_.empty()) return;
    if (skipped_) {
        skipped_ = false;
        resetToRest();
    }
    if (dt > 0) lastStep_ = dt;
    const Transform& t = transform();
    if (float s = uniformScale(t); s != restScale_) scaleRestLengths(s);
    const Vec3 drift = (useGravity_ ? gravity : Vec3{}) * (dt * dt);
    const float keep = 1.0f - damping_;
    const size_t n = w_.size();
    verlet(x_.data(), px_.data(), keep, drift.x, n);
    verlet(y_.data(), py_.data(), keep, drift.y, n);
    verlet(z_.data(), pz_.data(), keep, drift.z, n);
    // The slot past the last row is only ever read by a link that counts for nothing;
    // keep it still so it stays a harmless number.
    x_[n - 1] = px_[n - 1] = y_[n - 1] = py_[n - 1] = z_[n - 1] = pz_[n - 1] = 0;
    const Mat4& m = t.localToWorldMatrix();
    for (std::uint32_t i : pinned_) {
        Vec3 p = m.transformPoint(restLocal_[i]);
        x_[i] = px_[i] = p.x;
        y_[i] = py_[i] = p.y;
        z_[i] = pz_[i] = p.z;
    }
    for (int it = 0; it < iterations_; ++it) {
        // Strands between even rows, then between odd ones: no particle is in two
        // links of one pass.
        for (int r = 0; r + 1 < rows_; r += 2)
            solveStrands(r);
        for (int r = 1; r + 1 < rows_; r += 2)
            solveStrands(r);
        solveRings();
    }
    if (!pairs_.empty()) {
        Vec3 lo{x_[0], y_[0], z_[0]}, hi = lo;
        for (size_t row = 0; row < n - 1; row += stride_)
            for (size_t i = row; i < row + static_cast<size_t>(columns_); ++i) {
                Vec3 p{x_[i], y_[i], z_[i]};
                lo = vmin(lo, p);
                hi = vmax(hi, p);
            }
        gatherSpheres(lo, hi);
        if (!spheres_.empty())
            for (size_t i = 0; i < n; ++i)
                if (w_[i] != 0) collide(i);
    }
    updateMesh();
}

void Cloth::updateMesh() {
    Mesh& mesh = *mesh_;
    if (mesh.vertices.empty()) return;
    const size_t n = w_.size();
    const size_t cols = static_cast<size_t>(columns_);
    // Spare slots copy their row's first particle again (a sphere may have moved it
    // after the last ring pass): the normals below read them.
    for (size_t row = 0; row + 1 < n; row += stride_) {
        x_[row + cols] = x_[row];
        y_[row + cols] = y_[row];
        z_[row + cols] = z_[row];
    }
    toObjectSpace(transform().worldToLocalMatrix(), x_.data(), y_.data(), z_.data(), lx_.data(),
                  ly_.data(), lz_.data(), n);
    // Normals from the grid itself: the cross product of the direction around the ring
    // (to the next column) and down the strand (from the row above to the row below).
    // Around then down points outward (left-handed, see Mesh).
    for (int r = 0; r < rows_; ++r) {
        const size_t row = static_cast<size_t>(r) * stride_;
        const size_t up = r == 0 ? row : row - stride_;
        const size_t down = r + 1 == rows_ ? row : row + stride_;
        gridNormals(&lx_[row], &ly_[row], &lz_[row], &lx_[row + 1], &ly_[row + 1], &lz_[row + 1],
                    &lx_[up], &ly_[up], &lz_[up], &lx_[down], &ly_[down], &lz_[down], &nx_[row],
                    &ny_[row], &nz_[row], cols);
    }
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        std::uint32_t p = vertexParticle_[v];
        mesh.vertices[v].position = {lx_[p], ly_[p], lz_[p]};
        mesh.vertices[v].normal = {nx_[p], ny_[p], nz_[p]};
    }
    mesh.markChanged();
}

}  // namespace eng
