#pragma once

// Joint transforms shared by the skeleton build and the palette: T(t) * Rz(z) * Rx(x) * Ry(y) written
// out in closed form (the per-frame path builds one per joint), and products of affine matrices.

#include "engine/core/Math.h"

#include <cmath>

namespace vendrel::animation::detail {

inline core::Mat4 jointLocalMatrix(const core::Vec3& t, const core::Vec3& e)
{
    const float cx = std::cos(e.x), sx = std::sin(e.x);
    const float cy = std::cos(e.y), sy = std::sin(e.y);
    const float cz = std::cos(e.z), sz = std::sin(e.z);
    core::Mat4 m;
    // Column 0
    m.m[0] = cz * cy - sz * sx * sy;
    m.m[1] = sz * cy + cz * sx * sy;
    m.m[2] = -cx * sy;
    m.m[3] = 0.0f;
    // Column 1
    m.m[4] = -sz * cx;
    m.m[5] = cz * cx;
    m.m[6] = sx;
    m.m[7] = 0.0f;
    // Column 2
    m.m[8] = cz * sy + sz * sx * cy;
    m.m[9] = sz * sy - cz * sx * cy;
    m.m[10] = cx * cy;
    m.m[11] = 0.0f;
    // Column 3
    m.m[12] = t.x;
    m.m[13] = t.y;
    m.m[14] = t.z;
    m.m[15] = 1.0f;
    return m;
}

// a * b for matrices whose last row is (0, 0, 0, 1).
inline void multiplyAffine(core::Mat4& out, const core::Mat4& a, const core::Mat4& b)
{
    const float* x = a.m;
    const float* y = b.m;
    float r[16];
    for (int c = 0; c < 4; ++c) {
        const float b0 = y[4 * c], b1 = y[4 * c + 1], b2 = y[4 * c + 2];
        r[4 * c] = x[0] * b0 + x[4] * b1 + x[8] * b2;
        r[4 * c + 1] = x[1] * b0 + x[5] * b1 + x[9] * b2;
        r[4 * c + 2] = x[2] * b0 + x[6] * b1 + x[10] * b2;
        r[4 * c + 3] = 0.0f;
    }
    r[12] += x[12];
    r[13] += x[13];
    r[14] += x[14];
    r[15] = 1.0f;
    for (int i = 0; i < 16; ++i) {
        out.m[i] = r[i];
    }
}

} // namespace vendrel::animation::detail
