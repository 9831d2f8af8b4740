/*
 * Converts between the ways of holding a rotation or placement: direction vectors, quaternions,
 * Euler angles and 4x4 matrices. lookRotation and eulerAngles go through elements named mRC (row,
 * then column), while Mat4 stores m[column][row], so the two index orders are swapped. Matrices
 * act on column vectors, so the right-hand factor of a product applies first. Degenerate input
 * gets a fixed fallback: a zero forward or a zero determinant gives the identity.
 */
#include "engine/core/math.hpp"

namespace eng {

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() == 0) return {};
    // In this left-handed frame up x forward is right: (0,1,0) x (0,0,1) = (1,0,0). The length
    // shrinks to zero as the two line up, which the next test catches; a zero up lands there too.
    Vec3 r = cross(up, f);
    if (r.lengthSquared() < 1e-12f) {
        // forward is parallel to up: pick any right axis perpendicular to forward.
        r = cross(std::fabs(f.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1}, f);
        // Together the two products leave the chosen axis minus its part along f. For f = (0,1,0)
        // the first gives (0,0,1) and this one (1,0,0), so right stays +x when looking straight
        // up.
        r = cross(f, r);
    }
    // up need be neither unit length nor perpendicular to forward, so r is scaled here; u then
    // comes out unit length because f and r are perpendicular unit vectors.
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by s, four times the component it solves for first. A positive trace
    // means w is above one half; otherwise the largest diagonal element picks the largest of x, y
    // and z, so s stays near 2 or more. A half turn about y has diagonal (-1, 1, -1) and trace -1:
    // the third branch gets s = 4 and q = (0, 1, 0, 0).
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

static float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    // fmod keeps the sign of its input, so -90 is still -90 here and becomes 270.
    if (d < 0) d += 360.0f;
    // A tiny negative such as -0.000001 plus 360 rounds to exactly 360 in a float; this brings it
    // back to 0 and keeps the range half open.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

Vec3 Quat::eulerAngles() const {
    // For q = Ry * Rx * Rz the matrix element m12 (row 1, column 2) is -sin(x).
    Quat q = normalized();
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    // Rounding can push the value just past 1, where asin would return NaN.
    float sx = clampf(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    // The limit is reached at about 89.2 degrees. Below it cos(x) is positive and scales both
    // arguments of each atan2 alike, so it cancels; near 90 degrees both arguments shrink towards
    // zero and the angles would be mostly noise.
    if (std::fabs(sx) < 0.9999f) {
        ex = std::asin(sx);
        float m02 = 2 * (q.x * q.z + q.w * q.y);
        float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float m10 = 2 * (q.x * q.y + q.w * q.z);
        float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: x is +-90 degrees; put all of the remaining turn into y.
        ex = sx > 0 ? kPi / 2 : -kPi / 2;
        // At x = +90 degrees y and z turn about the same line and only y - z can be recovered, so
        // Euler angles (90, 50, 20) read back as (90, 30, 0). At -90 degrees it is y + z.
        // Multiplying m01 by sx removes the sign of sin(x).
        float m01 = 2 * (q.x * q.y - q.w * q.z);
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        // With z = 0 the matrix row 0 is (cos y, sin y * sin x, 0).
        ey = std::atan2(m01 * sx, m00);
        ez = 0;
    }
    return {wrapDegrees(ex * kRad2Deg), wrapDegrees(ey * kRad2Deg), wrapDegrees(ez * kRad2Deg)};
}

// Equals translation * rotation * scale, so a point is scaled first and moved last: t = (5,0,0),
// no rotation and s = (2,2,2) take (1,0,0) to (7,0,0). r must be unit length, since it is not
// normalized here.
Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
    // Rotation matrix straight from the unit quaternion, columns scaled.
    float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
    float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z;
    float wx = r.w * r.x, wy = r.w * r.y, wz = r.w * r.z;
    Mat4 out;
    out.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
    out.m[0][1] = 2 * (xy + wz) * s.x;
    out.m[0][2] = 2 * (xz - wy) * s.x;
    out.m[0][3] = 0;
    out.m[1][0] = 2 * (xy - wz) * s.y;
    out.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
    out.m[1][2] = 2 * (yz + wx) * s.y;
    out.m[1][3] = 0;
    out.m[2][0] = 2 * (xz + wy) * s.z;
    out.m[2][1] = 2 * (yz - wx) * s.z;
    out.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    out.m[2][3] = 0;
    out.m[3][0] = t.x;
    out.m[3][1] = t.y;
    out.m[3][2] = t.z;
    out.m[3][3] = 1;
    return out;
}

// Column c of the result is this matrix applied to column c of b, so (a * b) transforms a point by
// b, then by a. The sum goes into a separate matrix because both operands are still being read.
Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float v = 0;
            for (int k = 0; k < 4; ++k)
                v += m[k][r] * b.m[c][k];
            out.m[c][r] = v;
        }
    return out;
}

// Takes w as 1 and ignores the bottom row, so it suits affine matrices; a projection needs
// transform() to get w.
Vec3 Mat4::transformPoint(Vec3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Takes w as 0, so translation has no effect. Scale still applies, so a unit direction may not
// stay unit length.
Vec3 Mat4::transformVector(Vec3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

// Returns w undivided; a caller that wants a projected point divides by it.
Vec4 Mat4::transform(Vec4 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
            m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Mat4 Mat4::inverse() const {
    // General 4x4 inverse by cofactors (projections are not affine).
    const float* a = &m[0][0];
    // The flat index is column * 4 + row, as in m. The formulas would hold for row-major storage
    // as well, because the inverse of a transpose is the transpose of the inverse.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing cofactors already computed. For a uniform scale of
    // 2, inv[0] is 4 and det is 8, so the first element of the result is 0.5.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 out;
    // A matrix that flattens an axis, such as trs() with a zero scale component, has no inverse;
    // the caller gets the identity and no other sign of it.
    if (det == 0) return out;
    float* o = &out.m[0][0];
    for (int i = 0; i < 16; ++i)
        o[i] = inv[i] / det;
    return out;
}

}  // namespace eng
