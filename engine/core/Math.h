#pragma once

// The engine's small value types. Matrices are column-major and multiply column vectors:
// element (row r, column c) is m[4c + r]; column 3 holds the translation. They are uploaded to
// the GPU as stored.

#include <cmath>

namespace vendrel::core {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Unit vector; a vector of length 1e-5 or less is returned unchanged (never NaN).
    Vec3 normalize() const
    {
        const float length = std::sqrt(x * x + y * y + z * z);
        if (length > 1e-5f) {
            const float inv = 1.0f / length;
            return {x * inv, y * inv, z * inv};
        }
        return *this;
    }

    float length() const { return std::sqrt(x * x + y * y + z * z); }

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(const Vec3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    bool operator==(const Vec3&) const = default;
};

inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    bool operator==(const Vec4&) const = default;
};

struct Mat4 {
    // Identity by default.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[4 * col + row]; }
    float at(int row, int col) const { return m[4 * col + row]; }

    // this x rhs: applied to a vector, rhs acts first.
    Mat4 operator*(const Mat4& rhs) const
    {
        Mat4 out;
        for (int j = 0; j < 4; ++j) {
            const float* b = &rhs.m[4 * j];
            for (int r = 0; r < 4; ++r) {
                out.m[4 * j + r] = m[r] * b[0] + m[4 + r] * b[1] + m[8 + r] * b[2] + m[12 + r] * b[3];
            }
        }
        return out;
    }

    Vec4 operator*(const Vec4& v) const
    {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }

    Vec3 transformPoint(const Vec3& p) const
    {
        const Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
        return {r.x, r.y, r.z};
    }

    static Mat4 identity() { return Mat4{}; }

    static Mat4 translate(const Vec3& t)
    {
        Mat4 out;
        out.m[12] = t.x;
        out.m[13] = t.y;
        out.m[14] = t.z;
        return out;
    }

    static Mat4 scale(const Vec3& s)
    {
        Mat4 out;
        out.m[0] = s.x;
        out.m[5] = s.y;
        out.m[10] = s.z;
        return out;
    }

    // Right-handed rotation about +X: a positive angle turns +Y towards +Z.
    static Mat4 rotateX(float radians)
    {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        Mat4 out;
        out.m[5] = c;
        out.m[6] = s;
        out.m[9] = -s;
        out.m[10] = c;
        return out;
    }

    // Rotation about +Y: a positive angle turns +Z towards +X.
    static Mat4 rotateY(float radians)
    {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        Mat4 out;
        out.m[0] = c;
        out.m[2] = -s;
        out.m[8] = s;
        out.m[10] = c;
        return out;
    }

    // Rotation about +Z: a positive angle turns +X towards +Y.
    static Mat4 rotateZ(float radians)
    {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        Mat4 out;
        out.m[0] = c;
        out.m[1] = s;
        out.m[4] = -s;
        out.m[5] = c;
        return out;
    }
};

} // namespace vendrel::core
