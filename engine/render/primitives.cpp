#include "engine/render/primitives.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eng::meshes {
namespace {

using Index = std::uint32_t;

// One grid cell's two triangles. `a` is the cell's corner at the lower u and v, `b` one
// step along u, `c` one step along v, `d` both. Seen from outside with u to the right
// and v up, a -> c -> b turns clockwise; (c - a) x (b - a) points outward.
void addCell(Mesh& m, Index a, Index b, Index c, Index d) {
    m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
}

// A grid of (nu + 1) x (nv + 1) vertices made by `at(i, j)`, i along u, j along v.
template <class At>
void addGrid(Mesh& m, int nu, int nv, At at) {
    auto base = static_cast<Index>(m.vertices.size());
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i)
            m.vertices.push_back(at(i, j));
    auto id = [&](int i, int j) { return base + static_cast<Index>(j * (nu + 1) + i); };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            addCell(m, id(i, j), id(i + 1, j), id(i, j + 1), id(i + 1, j + 1));
}

// The point of the circle of radius r in the xz plane at angle phi, measured so that
// phi = 0 faces a camera at -z and growing phi moves to the right seen from outside.
Vec3 around(float r, float phi) {
    return {r * std::sin(phi), 0, -r * std::cos(phi)};
}
// Round things start their u at the back (+z), so the seam of a wrapped picture faces
// away from the player and the picture's middle (u = 0.5) faces the camera.
Vec3 aroundFromBack(float r, float phi) {
    return around(r, phi - kPi);
}

float positive(float v) {
    return std::fabs(std::isfinite(v) ? v : 0.0f);
}

std::shared_ptr<Mesh> make(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    return m;
}

// Coordinates along one axis of a rounded box face: the arc from -h to -(h - r), then
// from (h - r) to h. With r = 0 just the two ends.
void axisCoords(float h, float r, int seg, std::vector<float>& out) {
    out.clear();
    if (r <= 0) {
        out = {-h, h};
        return;
    }
    float e = h - r;
    for (int k = 0; k <= seg; ++k)
        out.push_back(-e - r * std::cos(static_cast<float>(k) / static_cast<float>(seg) * kPi / 2));
    for (int k = 0; k <= seg; ++k)
        out.push_back(e + r * std::sin(static_cast<float>(k) / static_cast<float>(seg) * kPi / 2));
}

// The six faces of a box of half extents `h`, each face a grid; with r > 0 every grid
// point is pulled onto the rounded surface: clamped into the inner box, then pushed out
// by r along the direction from the clamped point.
std::shared_ptr<Mesh> boxLike(const char* name, Vec3 h, float r, int seg) {
    auto m = make(name);
    struct Face {
        Vec3 n, u, v;
    };
    // u = n x v, so (v x u) = n: u to the right and v up seen from outside.
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    auto extent = [&](Vec3 axis) {
        return std::fabs(axis.x) * h.x + std::fabs(axis.y) * h.y + std::fabs(axis.z) * h.z;
    };
    Vec3 inner{std::max(h.x - r, 0.0f), std::max(h.y - r, 0.0f), std::max(h.z - r, 0.0f)};
    std::vector<float> cu, cv;
    for (const Face& f : faces) {
        float hu = extent(f.u), hv = extent(f.v), hn = extent(f.n);
        axisCoords(hu, std::min(r, hu), seg, cu);
        axisCoords(hv, std::min(r, hv), seg, cv);
        int nu = static_cast<int>(cu.size()) - 1, nv = static_cast<int>(cv.size()) - 1;
        addGrid(*m, nu, nv, [&](int i, int j) {
            float a = cu[static_cast<size_t>(i)], b = cv[static_cast<size_t>(j)];
            Vec3 p = f.n * hn + f.u * a + f.v * b;
            Vertex vx;
            vx.uv = {hu > 0 ? (a + hu) / (2 * hu) : 0.5f, hv > 0 ? (b + hv) / (2 * hv) : 0.5f};
            if (r > 0) {
                Vec3 c{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                       std::clamp(p.z, -inner.z, inner.z)};
                Vec3 out = (p - c).normalized();
                if (out.lengthSquared() == 0) out = f.n;
                vx.position = c + out * r;
                vx.normal = out;
            } else {
                vx.position = p;
                vx.normal = f.n;
            }
            return vx;
        });
    }
    return m;
}

}  // namespace

std::shared_ptr<Mesh> sphere(float radius, int longitudeSegments, int latitudeSegments) {
    auto m = make("Sphere");
    float r = positive(radius);
    int nu = std::max(longitudeSegments, 3), nv = std::max(latitudeSegments, 2);
    auto base = static_cast<Index>(m->vertices.size());
    for (int j = 0; j <= nv; ++j) {
        float theta = kPi * static_cast<float>(j) / static_cast<float>(nv);  // from the south pole
        float y = -std::cos(theta), ring = std::sin(theta);
        for (int i = 0; i <= nu; ++i) {
            float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(nu);
            Vec3 n = aroundFromBack(ring, phi);
            n.y = y;
            // Snap the poles so their normals are exactly vertical.
            if (j == 0 || j == nv) n = {0, y, 0};
            m->vertices.push_back({n * r,
                                   n,
                                   {static_cast<float>(i) / static_cast<float>(nu),
                                    static_cast<float>(j) / static_cast<float>(nv)}});
        }
    }
    auto id = [&](int i, int j) { return base + static_cast<Index>(j * (nu + 1) + i); };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            Index a = id(i, j), b = id(i + 1, j), c = id(i, j + 1), d = id(i + 1, j + 1);
            // The pole rows' other triangle has two corners on the pole: leave it out.
            if (j != 0) m->indices.insert(m->indices.end(), {a, c, b});
            if (j != nv - 1) m->indices.insert(m->indices.end(), {b, c, d});
        }
    return m;
}

std::shared_ptr<Mesh> box(Vec3 size) {
    return boxLike("Box", Vec3{positive(size.x), positive(size.y), positive(size.z)} * 0.5f, 0, 1);
}

std::shared_ptr<Mesh> roundedBox(Vec3 size, float radius, int cornerSegments) {
    Vec3 h = Vec3{positive(size.x), positive(size.y), positive(size.z)} * 0.5f;
    float r = std::min({positive(radius), h.x, h.y, h.z});
    return boxLike("RoundedBox", h, r, std::max(cornerSegments, 1));
}

std::shared_ptr<Mesh> cylinder(float radius, float height, int segments) {
    auto m = make("Cylinder");
    float r = positive(radius), hh = positive(height) * 0.5f;
    int n = std::max(segments, 3);
    auto phiOf = [&](int i) { return 2 * kPi * static_cast<float>(i) / static_cast<float>(n); };
    addGrid(*m, n, 1, [&](int i, int j) {
        Vec3 dir = aroundFromBack(1, phiOf(i));
        Vec3 p = dir * r;
        p.y = j == 0 ? -hh : hh;
        return Vertex{
            p, dir, {static_cast<float>(i) / static_cast<float>(n), static_cast<float>(j)}};
    });
    for (int top = 0; top < 2; ++top) {
        float y = top ? hh : -hh;
        Vec3 normal{0, top ? 1.0f : -1.0f, 0};
        auto centre = static_cast<Index>(m->vertices.size());
        m->vertices.push_back({{0, y, 0}, normal, {0.5f, 0.5f}});
        for (int i = 0; i < n; ++i) {
            Vec3 dir = aroundFromBack(1, phiOf(i));
            m->vertices.push_back(
                {{dir.x * r, y, dir.z * r}, normal, {0.5f + dir.x * 0.5f, 0.5f + dir.z * 0.5f}});
        }
        for (int i = 0; i < n; ++i) {
            Index p = centre + 1 + static_cast<Index>(i),
                  q = centre + 1 + static_cast<Index>((i + 1) % n);
            // Growing phi turns clockwise seen from below, counter-clockwise from above.
            if (top)
                m->indices.insert(m->indices.end(), {centre, q, p});
            else
                m->indices.insert(m->indices.end(), {centre, p, q});
        }
    }
    return m;
}

std::shared_ptr<Mesh> torus(float majorRadius, float minorRadius, int majorSegments,
                            int minorSegments) {
    auto m = make("Torus");
    float big = positive(majorRadius), small = positive(minorRadius);
    int nu = std::max(majorSegments, 3), nv = std::max(minorSegments, 3);
    addGrid(*m, nu, nv, [&](int i, int j) {
        float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(nu);
        float theta = 2 * kPi * static_cast<float>(j) / static_cast<float>(nv);  // 0: outer equator
        Vec3 radial = around(1, phi);
        Vec3 n = radial * std::cos(theta) + Vec3{0, std::sin(theta), 0};
        return Vertex{radial * big + n * small,
                      n,
                      {static_cast<float>(i) / static_cast<float>(nu),
                       static_cast<float>(j) / static_cast<float>(nv)}};
    });
    return m;
}

std::shared_ptr<Mesh> plane(float width, float depth, int widthSegments, int depthSegments) {
    auto m = make("Plane");
    float w = positive(width), d = positive(depth);
    int nu = std::max(widthSegments, 1), nv = std::max(depthSegments, 1);
    addGrid(*m, nu, nv, [&](int i, int j) {
        float u = static_cast<float>(i) / static_cast<float>(nu),
              v = static_cast<float>(j) / static_cast<float>(nv);
        return Vertex{{(u - 0.5f) * w, 0, (v - 0.5f) * d}, {0, 1, 0}, {u, v}};
    });
    return m;
}

std::shared_ptr<Mesh> quad(float width, float height) {
    auto m = make("Quad");
    float w = positive(width), h = positive(height);
    addGrid(*m, 1, 1, [&](int i, int j) {
        auto u = static_cast<float>(i), v = static_cast<float>(j);
        return Vertex{{(u - 0.5f) * w, (v - 0.5f) * h, 0}, {0, 0, -1}, {u, v}};
    });
    return m;
}

}  // namespace eng::meshes
