/*
 * Tests quaternionToEuler and AnimLoader::unwrapEulerNearReference. The conversion checks rebuild
 * a rotation matrix from the returned triple with eulerMatrix and compare it with quaternionMatrix
 * of the input. The unwrap tests pin which equivalent triple is chosen near a reference, how ties
 * and a difference of exactly pi behave, and that huge or non-finite input returns quickly. They
 * also show that feeding each result back as the next reference keeps an angle continuous past pi.
 */
#include "engine/asset/AnimLoader.h"
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

using vendrel::asset::AnimLoader;
using vendrel::asset::quaternionToEuler;
using vendrel::core::Mat4;
using vendrel::core::Vec3;
using vendrel::core::Vec4;

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

void expectNear(const Vec3& actual, const Vec3& expected, float tol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// The Z, X, Y product order is the convention the converter's triples are checked against; a
// triple built for another order would fail the general-quaternion test.
Mat4 eulerMatrix(const Vec3& e) { return Mat4::rotateZ(e.z) * Mat4::rotateX(e.x) * Mat4::rotateY(e.y); }

// Rotation matrix of a unit quaternion (x, y, z, w).
Mat4 quaternionMatrix(const Vec4& q)
{
    // Only the upper 3x3 block is written; the 16-element comparison below also covers the other
    // entries, which keep Mat4's default values.
    Mat4 m;
    m.at(0, 0) = 1 - 2 * (q.y * q.y + q.z * q.z);
    m.at(0, 1) = 2 * (q.x * q.y - q.w * q.z);
    m.at(0, 2) = 2 * (q.x * q.z + q.w * q.y);
    m.at(1, 0) = 2 * (q.x * q.y + q.w * q.z);
    m.at(1, 1) = 1 - 2 * (q.x * q.x + q.z * q.z);
    m.at(1, 2) = 2 * (q.y * q.z - q.w * q.x);
    m.at(2, 0) = 2 * (q.x * q.z - q.w * q.y);
    m.at(2, 1) = 2 * (q.y * q.z + q.w * q.x);
    m.at(2, 2) = 1 - 2 * (q.x * q.x + q.y * q.y);
    return m;
}

} // namespace

// At x = pi/2 the Y and Z turns act about the same axis and cannot be told apart, so the converter
// fixes y at 0 and puts the whole remaining turn in z. The last case is Rz(0.5) * Rx(pi/2), whose
// product quaternion is (c·h, s·h, s·h, c·h), and its 0.5 turn lands in z.
TEST(QuaternionToEuler, AxisTurns)
{
    // 0.7071068 squared and doubled rounds to just above 1, so the X turn lands exactly on pi/2.
    const float h = 0.7071068f;
    const float c = std::cos(0.25f);
    const float s = std::sin(0.25f);
    struct Case {
        Vec4 q;
        Vec3 euler;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0}},
        {{0, h, 0, h}, {0, kHalfPi, 0}},
        {{0, 0, h, h}, {0, 0, kHalfPi}},
        {{h, 0, 0, h}, {kHalfPi, 0, 0}}, // cos(x) below 1e-4: the y = 0 branch
        {{c * h, s * h, s * h, c * h}, {kHalfPi, 0, 0.5f}}, // Rz(0.5) * Rx(pi/2), same branch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q.x << "," << c.q.y << "," << c.q.z << "," << c.q.w);
        expectNear(quaternionToEuler(c.q), c.euler, 1e-5f);
    }
}

// The quaternions are normalised first, one with negative w. Comparing matrices rather than angles
// accepts any triple giving the same rotation, and q and -q build the same matrix.
TEST(QuaternionToEuler, ReproducesTheRotationOfGeneralQuaternions)
{
    const Vec4 quats[] = {
        {0.1f, 0.2f, 0.3f, 0.9f}, {-0.5f, 0.5f, 0.1f, 0.7f}, {0.3f, -0.8f, 0.4f, -0.2f}, {0.6f, 0.0f, 0.6f, 0.5f}};
    for (Vec4 q : quats) {
        const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q = {q.x / len, q.y / len, q.z / len, q.w / len};
        const Mat4 expected = quaternionMatrix(q);
        const Mat4 actual = eulerMatrix(quaternionToEuler(q));
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
        }
    }
}

// The result is the candidate nearest the reference, chosen from the triple and its flipped form
// (pi - x, y + pi, z + pi), each shifted by whole turns. Case 1 gives 3 - 2pi = -3.2831855, only
// 0.28 from -3. In case 2 the flip (pi - 1.2, 0.1 + pi, 0.1 + pi) is within 0.05 per axis, while
// the unflipped y and z stay about 3.1 away. Case 3 reduces 7 to 7 - 2pi = 0.7168145.
TEST(UnwrapEulerNearReference, PicksTheNearestEquivalentTriple)
{
    struct Case {
        Vec3 euler;
        Vec3 reference;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 3.0f}, {0, 0, -3.0f}, {0, 0, -3.2831855f}},                         // a turn beats the flip
        {{1.2f, 0.1f, 0.1f}, {1.9f, 3.2f, 3.2f}, {1.9415927f, 3.2415926f, 3.2415926f}}, // the flip is nearer
        {{0, 0, 7.0f}, {0, 0, 0}, {0, 0, 0.7168145f}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 r = AnimLoader::unwrapEulerNearReference(c.euler, c.reference);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.z, c.expected.z);
    }
}

TEST(UnwrapEulerNearReference, EqualDistanceKeepsTheUnflippedTriple)
{
    // (pi/2, 0, 0) flips to (pi/2, pi, pi); against the reference (pi/2, pi/2, pi/2) both are
    // equally far away.
    const Vec3 euler{1.5707964f, 0.0f, 0.0f};
    const Vec3 reference{1.5707964f, 1.5707964f, 1.5707964f};
    const Vec3 r = AnimLoader::unwrapEulerNearReference(euler, reference);
    // The exact comparison also shows the chosen triple is returned with no shift or rounding
    // applied.
    EXPECT_EQ(r, euler);
}

TEST(UnwrapEulerNearReference, DifferenceOfExactlyPiIsKept)
{
    // A difference of exactly pi from the reference is left alone; a shift by a whole turn happens
    // only when the difference exceeds pi.
    const Vec3 r = AnimLoader::unwrapEulerNearReference({0, 0, 3.1415927f}, {0, 0, 0});
    EXPECT_FLOAT_EQ(r.z, 3.1415927f);
}

// A value of 1e8 must come back within pi (plus rounding slack) and -3e30 must stay finite, both
// within a one-second bound, so a turn-by-turn loop would fail here. An infinite input comes back
// unchanged, and a NaN reference leaves z as given.
TEST(UnwrapEulerNearReference, HugeAndNonFiniteInputReturnsAtOnce)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto start = std::chrono::steady_clock::now();

    const Vec3 huge = AnimLoader::unwrapEulerNearReference({0, 0, 1e8f}, {0, 0, 0});
    EXPECT_LE(std::fabs(huge.z), 3.1415927f + 1e-3f);
    const Vec3 far = AnimLoader::unwrapEulerNearReference({0, 0, -3e30f}, {0, 0, 0});
    EXPECT_TRUE(std::isfinite(far.z));

    const Vec3 infinite = AnimLoader::unwrapEulerNearReference({0, 0, inf}, {0, 0, 0});
    EXPECT_EQ(infinite.z, inf);
    const Vec3 nanRef = AnimLoader::unwrapEulerNearReference({0, 0, 1}, {nan, 0, 0});
    EXPECT_EQ(nanRef.z, 1.0f);

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(UnwrapEulerNearReference, SteadyTurnKeepsIncreasingPastPi)
{
    // A turn about Z from 0 to 2.5 pi in small steps: converted keys jump back at pi, unwrapped
    // keys keep rising.
    Vec3 previous{};
    for (int i = 1; i <= 50; ++i) {
        const float angle = 2.5f * std::numbers::pi_v<float> * static_cast<float>(i) / 50.0f;
        const Vec4 q{0, 0, std::sin(angle / 2), std::cos(angle / 2)};
        // Each key is unwrapped against the previous unwrapped key, not the raw conversion. At
        // step 21 the angle is 1.05 pi and the raw z is about -0.95 pi, but against the previous
        // key of pi it becomes 1.05 pi again.
        const Vec3 key = AnimLoader::unwrapEulerNearReference(quaternionToEuler(q), previous);
        EXPECT_NEAR(key.z, angle, 1e-4f) << "step " << i;
        previous = key;
    }
}
