#pragma once
// Small vector and rotation maths in the game's convention: left-handed, x right, y up,
// z forward (away from the player). Angles at the API are degrees. Euler angles are
// applied z first, then x, then y (about the fixed axes), so a rotation reads as
// "roll, then pitch, then heading". The renderer converts to OpenGL's right-handed
// convention at the last moment; nothing else needs to know.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

// Linear interpolation; t is not clamped (callers clamp where the game says so).
constexpr float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
constexpr float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
constexpr float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline bool isFinite(float v) {
    return std::isfinite(v);
}
inline bool isFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat identity() { return {}; }
    static Quat axisAngle(Vec3 axis, float degrees) {
        Vec3 a = axis.normalized();
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation by z, then x, then y degrees about the fixed axes.
    static Quat euler(float xDeg, float yDeg, float zDeg) {
        return axisAngle({0, 1, 0}, yDeg) * axisAngle({1, 0, 0}, xDeg) * axisAngle({0, 0, 1}, zDeg);
    }
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    // The rotation whose forward (+z) axis points along `forward` and whose up axis is as
    // close to `up` as possible. A zero forward gives the identity.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

    constexpr Quat operator*(Quat b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vec3 q{x, y, z};
        Vec3 t = cross(q, v) * 2.0f;
        return v + t * w + cross(q, t);
    }
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const {
        float n = x * x + y * y + z * z + w * w;
        return n > 0 ? Quat{-x / n, -y / n, -z / n, w / n} : Quat{};
    }
    Quat normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        return n > 1e-12f ? Quat{x / n, y / n, z / n, w / n} : Quat{};
    }
    // Euler angles in degrees, each in [0, 360), such that euler(result) == *this.
    Vec3 eulerAngles() const;
};

inline float angleBetween(Quat a, Quat b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

// Column-major 4x4 matrix (m[column][row]) for affine transforms and projections.
struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 identity() { return {}; }
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    Mat4 operator*(const Mat4& b) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;
    Vec4 transform(Vec4 v) const;
    Mat4 inverse() const;
    Vec3 translation() const { return {m[3][0], m[3][1], m[3][2]}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    constexpr Vec3 at(float d) const { return origin + direction * d; }
};

}  // namespace eng
