/*
 * Tests the Mat4 and Vec3 conventions other code relies on. Rotations by a quarter turn send each
 * axis to the next one. Storage is column-major with translation in elements 12 to 14. A product
 * applies its right operand first and is associative. Normalising leaves zero and very short
 * vectors unchanged. fromRows lets matrices be written in reading order whatever the storage.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace vendrel::core;

namespace {

void expectNear(const Vec4& a, const Vec4& b, float tol = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

// Values are taken in reading order, with i/4 as row and i%4 as column, and placed through at(row,
// col), so the literals read as written despite column-major storage.
Mat4 fromRows(std::initializer_list<float> rowMajor)
{
    Mat4 m;
    int i = 0;
    for (float v : rowMajor) {
        m.at(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

} // namespace

TEST(Mat4, RotationsTurnAxesTheRightWay)
{
    // A quarter turn, 90 degrees, so each rotated axis lands exactly on another.
    const float half = std::numbers::pi_v<float> / 2;
    struct Case {
        Mat4 m;
        Vec4 in;
        Vec4 out;
    };
    const Case cases[] = {
        {Mat4::rotateX(half), {0, 1, 0, 0}, {0, 0, 1, 0}}, // +Y towards +Z
        {Mat4::rotateY(half), {0, 0, 1, 0}, {1, 0, 0, 0}}, // +Z towards +X
        {Mat4::rotateZ(half), {1, 0, 0, 0}, {0, 1, 0, 0}}, // +X towards +Y
    };
    for (const Case& c : cases) {
        expectNear(c.m * c.in, c.out);
    }
}

TEST(Mat4, StorageIsColumnMajorWithTranslationInColumnThree)
{
    const Mat4 t = Mat4::translate({1, 2, 3});
    EXPECT_EQ(t.m[12], 1);
    EXPECT_EQ(t.m[13], 2);
    EXPECT_EQ(t.m[14], 3);
    expectNear(t * Vec4{1, 1, 1, 1}, {2, 3, 4, 1});
    expectNear(t * Vec4{1, 1, 1, 0}, {1, 1, 1, 0}); // directions ignore translation
}

TEST(Mat4, ProductAppliesRightOperandFirstAndAssociates)
{
    const Mat4 a = fromRows({1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, -1, 0, 0, 0, 1});
    const Mat4 b = fromRows({0, 1, 0, 2, -1, 0, 2, 0, 1, 1, 1, 3, 0, 0, 0, 1});
    const Mat4 c = fromRows({2, 0, 1, 0, 0, 3, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1});
    const Vec4 p{0.5f, -1.5f, 2.0f, 1.0f};
    // Equal results mean b acts on the point first, then a.
    expectNear((a * b) * p, a * (b * p), 1e-5f);
    const Mat4 left = (a * b) * c;
    const Mat4 right = a * (b * c);
    for (int i = 0; i < 16; ++i) {
        // The looser tolerance allows for rounding over two chained products of these integer
        // matrices.
        EXPECT_NEAR(left.m[i], right.m[i], 1e-4f) << i;
    }
    // Non-commutative on these operands, so the order above is meaningful.
    const Mat4 ab = a * b;
    const Mat4 ba = b * a;
    bool differs = false;
    for (int i = 0; i < 16; ++i) {
        differs |= std::abs(ab.m[i] - ba.m[i]) > 1e-3f;
    }
    EXPECT_TRUE(differs);
}

TEST(Vec3, NormalizeKeepsTinyVectors)
{
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-6f, 0, 0}, {1e-6f, 0, 0}},
    };
    // The zero vector must stay zero instead of dividing by a zero length, and a 1e-6 vector comes
    // back unchanged rather than scaled to unit length.
    for (const Case& c : cases) {
        const Vec3 n = c.in.normalize();
        EXPECT_NEAR(n.x, c.out.x, 1e-7f);
        EXPECT_NEAR(n.y, c.out.y, 1e-7f);
        EXPECT_NEAR(n.z, c.out.z, 1e-7f);
    }
}
