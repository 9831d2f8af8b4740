#include "engine/physics/detail/swept_sphere.hpp"

#include <cfloat>
#include <cmath>
#include <limits>

namespace eng::detail {
namespace {

// The work is done in double in the shape's own frame: the roots below subtract nearly
// equal squares on grazing paths.
struct V3 {
    double v[3];
    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
};

V3 toV3(const btVector3& a) {
    return {{a.x(), a.y(), a.z()}};
}
double dot(const V3& a, const V3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
V3 sub(const V3& a, const V3& b) {
    return {{a[0] - b[0], a[1] - b[1], a[2] - b[2]}};
}
V3 along(const V3& p, const V3& m, double t) {
    return {{p[0] + t * m[0], p[1] + t * m[1], p[2] + t * m[2]}};
}

constexpr double kNone = std::numeric_limits<double>::infinity();

// First t >= 0 at which p + t m comes within r of the origin; p starts farther out.
double sphereEntry(const V3& p, const V3& m, double r) {
    const double a = dot(m, m);
    const double b = dot(p, m);
    const double c = dot(p, p) - r * r;
    if (b >= 0 || a <= 0) return kNone;  // not closing in
    const double disc = b * b - a * c;
    if (disc < 0) return kNone;
    return c / (-b + std::sqrt(disc));  // the nearer root, without cancellation
}

// First t >= 0 at which p + t m comes within r of the segment from -h to +h along axis k
// (p starts farther out): the side of the cylinder, else one of the end spheres.
double segmentEntry(const V3& p, const V3& m, int k, double h, double r) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    const double c = p[i] * p[i] + p[j] * p[j] - r * r;
    if (c > 0) {
        const double a = m[i] * m[i] + m[j] * m[j];
        const double b = p[i] * m[i] + p[j] * m[j];
        if (a <= 0 || b >= 0) {
            // Never reaches the infinite cylinder, which holds the whole capsule.
            return kNone;
        }
        const double disc = b * b - a * c;
        if (disc < 0) return kNone;
        const double t = c / (-b + std::sqrt(disc));
        // The capsule lies inside the infinite cylinder: entering that within the
        // segment's span is entering the capsule, and nothing comes sooner.
        if (std::fabs(p[k] + t * m[k]) <= h) return t;
    }
    V3 lo = p, hi = p;
    lo[k] += h;
    hi[k] -= h;
    return std::fmin(sphereEntry(lo, m, r), sphereEntry(hi, m, r));
}

// First t >= 0 at which p + t m comes within r of the box of half extents h (p starts
// farther out). The rounded box is the box grown by r along one axis at a time, joined
// with a capsule on each of the twelve edges: where the path enters the box grown by r
// on every axis, it is either on the rounded box's flat part (that is the hit) or in an
// edge or corner gap, and then its first hit is on one of the edge capsules (a flat part
// is reached from a gap only through them).
double boxEntry(const V3& p, const V3& m, const V3& h, double r) {
    double t0 = -kNone, t1 = kNone;
    for (int i = 0; i < 3; ++i) {
        const double lo = -(h[i] + r), hi = h[i] + r;
        if (m[i] == 0) {
            if (p[i] < lo || p[i] > hi) return kNone;
            continue;
        }
        double ta = (lo - p[i]) / m[i], tb = (hi - p[i]) / m[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::fmax(t0, ta);
        t1 = std::fmin(t1, tb);
    }
    if (t0 > t1 || t1 < 0) return kNone;
    const double te = std::fmax(t0, 0.0);
    const V3 q = along(p, m, te);
    int outside = 0;
    for (int i = 0; i < 3; ++i)
        outside += std::fabs(q[i]) > h[i];
    if (outside <= 1) return te;
    double best = kNone;
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        for (int si = -1; si <= 1; si += 2)
            for (int sj = -1; sj <= 1; sj += 2) {
                V3 e = p;
                e[i] -= si * h[i];
                e[j] -= sj * h[j];
                best = std::fmin(best, segmentEntry(e, m, k, h[k], r));
            }
    }
    return best;
}

// The core of one shape, in its own frame: a box (half extents h), a segment (from -h[k]
// to +h[k] along axis k) or a point.
struct Core {
    enum Kind { Box, Segment, Point } kind;
    V3 h{{0, 0, 0}};
    int k = 0;
    double margin = 0;  // how far the shape's surface lies out from its core

    // The core's point nearest p; for a box, whether p lies inside it.
    V3 nearest(const V3& p, bool& inside) const {
        inside = false;
        switch (kind) {
            case Box: {
                V3 c = p;
                bool in = true;
                for (int i = 0; i < 3; ++i) {
                    if (c[i] > h[i]) c[i] = h[i], in = false;
                    if (c[i] < -h[i]) c[i] = -h[i], in = false;
                }
                inside = in;
                return c;
            }
            case Segment: {
                V3 c{{0, 0, 0}};
                c[k] = std::fmax(-h[k], std::fmin(h[k], p[k]));
                return c;
            }
            case Point:
                break;
        }
        return V3{{0, 0, 0}};
    }

    // Signed distance from p to the core and the way out (unit), `fallback` where the
    // core gives none (p on a segment or at the point).
    double distance(const V3& p, V3& n, const V3& fallback) const {
        bool inside = false;
        const V3 c = nearest(p, inside);
        if (inside) {
            int axis = 0;
            double depth = kNone;
            for (int i = 0; i < 3; ++i)
                if (double d = h[i] - std::fabs(p[i]); d < depth) depth = d, axis = i;
            n = V3{{0, 0, 0}};
            n[axis] = p[axis] < 0 ? -1 : 1;
            return -depth;
        }
        const V3 d = sub(p, c);
        const double len = std::sqrt(dot(d, d));
        if (len > 0) {
            n = V3{{d[0] / len, d[1] / len, d[2] / len}};
        } else {
            n = fallback;
        }
        return len;
    }

    // The radius of a ball about the core's centre that holds the whole shape.
    double bound() const {
        switch (kind) {
            case Box:
                return std::sqrt(dot(h, h)) + margin;
            case Segment:
                return h[k] + margin;
            case Point:
                break;
        }
        return margin;
    }

    double entry(const V3& p, const V3& m, double r) const {
        switch (kind) {
            case Box:
                return boxEntry(p, m, h, r);
            case Segment:
                return segmentEntry(p, m, k, h[k], r);
            case Point:
                break;
        }
        return sphereEntry(p, m, r);
    }
};

bool coreOf(const btCollisionShape& shape, Core& core) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            core.kind = Core::Box;
            core.h = toV3(box.getHalfExtentsWithoutMargin());
            core.margin = box.getMargin();
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            core.kind = Core::Segment;
            core.k = capsule.getUpAxis();
            core.h[core.k] = capsule.getHalfHeight();
            core.margin = capsule.getRadius();
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            core.kind = Core::Point;
            core.margin = static_cast<const btSphereShape&>(shape).getRadius();
            return true;
        default:
            return false;
    }
}

}  // namespace

bool sweepsExactly(const btCollisionShape& shape) {
    if (shape.isCompound()) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            if (!sweepsExactly(*compound.getChildShape(i)) ||
                compound.getChildShape(i)->isCompound())
                return false;
        return true;
    }
    Core core{Core::Point};
    return coreOf(shape, core);
}

SweepOutcome sweepSphere(const SphereSweep& s, const btCollisionShape& shape, const btTransform& at,
                         SweepHit& hit) {
    Core core{Core::Point};
    if (!coreOf(shape, core)) return SweepOutcome::Unsupported;
    // How far the centre stays from the core at contact.
    const double reach = double(s.radius) + core.margin - double(s.allowedPenetration);
    if (!(reach > 0)) return SweepOutcome::Unsupported;

    // A path that stays clear of the shape's bounding ball meets nothing (most of the
    // ring's parts, for any one sweep).
    {
        const btVector3 w = at.getOrigin() - s.from;
        const btScalar mm = s.motion.length2();
        const btScalar t = mm > 0 ? btClamped(w.dot(s.motion) / mm, btScalar(0), btScalar(1)) : 0;
        const double clear = core.bound() + reach + 1e-3;
        if (double((w - s.motion * t).length2()) > clear * clear) return SweepOutcome::Miss;
    }
    const btMatrix3x3& basis = at.getBasis();
    const V3 p = toV3(at.invXform(s.from));
    const V3 m = toV3(s.motion * basis);  // the transposed basis: into the shape's frame
    const double speed = std::sqrt(dot(m, m));
    if (!(speed > 0)) return SweepOutcome::Miss;
    const V3 towards{{-m[0] / speed, -m[1] / speed, -m[2] / speed}};

    V3 n;
    const double d0 = core.distance(p, n, towards) - reach;
    // Bullet's test: the approach along the starting normal over the whole sweep.
    if (-dot(m, n) <= double(SIMD_EPSILON)) return SweepOutcome::Miss;
    double t = 0;
    if (d0 > 0) {
        t = core.entry(p, m, reach);
        if (!(t <= 1)) return SweepOutcome::Miss;
        core.distance(along(p, m, t), n, towards);
    }
    bool inside = false;
    V3 c = core.nearest(along(p, m, t), inside);
    if (inside)  // a start inside a box's core: the face it leaves by
        for (int i = 0; i < 3; ++i)
            if (n[i] != 0) c[i] = n[i] * core.h[i];
    const btVector3 nLocal{btScalar(n[0]), btScalar(n[1]), btScalar(n[2])};
    const btVector3 onCore{btScalar(c[0]), btScalar(c[1]), btScalar(c[2])};
    hit.fraction = btScalar(t);
    hit.normal = basis * nLocal;
    hit.point = at(onCore + nLocal * btScalar(core.margin));
    return SweepOutcome::Hit;
}

}  // namespace eng::detail
