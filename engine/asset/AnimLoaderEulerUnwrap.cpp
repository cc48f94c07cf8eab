/*
 * Implements the Euler helpers. bringNear shifts one angle by whole turns to within pi of a
 * reference. unwrapEulerNearReference applies it to a triple and to its flipped equivalent, and
 * keeps whichever lands nearer the reference. quaternionToEuler extracts angles for the Rz * Rx *
 * Ry order, with a separate branch for the gimbal-locked case.
 */
#include "engine/asset/AnimLoader.h"

#include <algorithm>
#include <cmath>

namespace vendrel::asset {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Shifts `a` by whole turns into [r - pi, r + pi]; a difference of exactly +-pi is kept.
float bringNear(float a, float r)
{
    const float d = a - r;
    // Already within half a turn, so it is returned untouched.
    if (d <= kPi && d >= -kPi) {
        return a;
    }
    // A few turns away: step like the plain loop would, so ordinary values round identically.
    if (std::fabs(d) <= 16.0f * kTwoPi) {
        // Example: a = 7, r = 0 gives d = 7 > pi, and one step gives about 0.717.
        while (a - r > kPi) {
            a -= kTwoPi;
        }
        while (a - r < -kPi) {
            a += kTwoPi;
        }
        return a;
    }
    // Far away: one division instead of millions of steps.
    const double twoPi = kTwoPi;
    const double dd = static_cast<double>(a) - static_cast<double>(r);
    double turns = std::round(dd / twoPi);
    double rest = dd - turns * twoPi;
    // std::round rounds halves away from zero, so with dd > 0 the rest can come out at -pi. Taking
    // one turn fewer gives +pi, the value the decreasing loop stops at; dd < 0 is handled the same
    // way in the other direction.
    if (dd > 0.0 && rest <= -static_cast<double>(kPi)) {
        turns -= 1.0;
    } else if (dd < 0.0 && rest >= static_cast<double>(kPi)) {
        turns += 1.0;
    }
    return static_cast<float>(static_cast<double>(a) - turns * twoPi);
}

float squaredDistance(const core::Vec3& a, const core::Vec3& b)
{
    const core::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

core::Vec3 AnimLoader::unwrapEulerNearReference(core::Vec3 euler, core::Vec3 reference)
{
    const float all[6] = {euler.x, euler.y, euler.z, reference.x, reference.y, reference.z};
    if (!std::all_of(std::begin(all), std::end(all), [](float v) { return std::isfinite(v); })) {
        return euler;
    }
    const core::Vec3 a{bringNear(euler.x, reference.x), bringNear(euler.y, reference.y),
                       bringNear(euler.z, reference.z)};
    // Rz(z + pi) * Rx(pi - x) * Ry(y + pi) equals Rz(z) * Rx(x) * Ry(y), so keeping the nearer
    // form lets keys stay continuous across x = +-pi/2.
    const core::Vec3 b{bringNear(kPi - euler.x, reference.x), bringNear(euler.y + kPi, reference.y),
                       bringNear(euler.z + kPi, reference.z)};
    // Strict < keeps the unflipped triple on ties.
    return squaredDistance(b, reference) < squaredDistance(a, reference) ? b : a;
}

core::Vec3 quaternionToEuler(const core::Vec4& q)
{
    // sin x = 2(wx + yz); the clamp absorbs rounding past +-1 and unnormalised input. The identity
    // (0, 0, 0, 1) gives s = 0 and the triple (0, 0, 0).
    const float s = std::clamp(2.0f * (q.w * q.x + q.y * q.z), -1.0f, 1.0f);
    const float x = std::asin(s);
    if (std::cos(x) > 0.0001f) {
        const float y = std::atan2(2.0f * (q.w * q.y - q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        const float z = std::atan2(2.0f * (q.w * q.z - q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        return {x, y, z};
    }
    // When cos x is about 0, y and z turn about the same axis, so the whole turn is put into z.
    const float z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    return {x, 0.0f, z};
}

} // namespace vendrel::asset
