#pragma once

// Exact overlap areas on the ground plane, for checking the ground-cover scatters independently of the
// separating-axis test they use.

#include "game/world/TownPlacement.h"

#include <array>
#include <cmath>
#include <vector>

namespace vendrel::test {

// Area of the intersection of two convex quadrilaterals (corners counter-clockwise or all clockwise),
// by clipping one against the other: an independent check of the scatter's overlap rule.
inline double intersectionArea(std::vector<std::array<double, 2>> subject,
                               const std::array<quoravel::mekongtown::GroundPoint, 4>& clip)
{
    double orientation = 0.0;
    for (int i = 0; i < 4; ++i) {
        const quoravel::mekongtown::GroundPoint& a = clip[i];
        const quoravel::mekongtown::GroundPoint& b = clip[(i + 1) % 4];
        orientation += double(a.x) * b.z - double(b.x) * a.z;
    }
    for (int e = 0; e < 4 && !subject.empty(); ++e) {
        const quoravel::mekongtown::GroundPoint& a = clip[e];
        const quoravel::mekongtown::GroundPoint& b = clip[(e + 1) % 4];
        auto side = [&](const std::array<double, 2>& p) {
            return ((double(b.x) - a.x) * (p[1] - a.z) - (double(b.z) - a.z) * (p[0] - a.x)) * orientation;
        };
        std::vector<std::array<double, 2>> kept;
        for (size_t i = 0; i < subject.size(); ++i) {
            const std::array<double, 2>& p = subject[i];
            const std::array<double, 2>& q = subject[(i + 1) % subject.size()];
            const double sp = side(p);
            const double sq = side(q);
            if (sp >= 0) {
                kept.push_back(p);
            }
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                kept.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
            }
        }
        subject = kept;
    }
    double area = 0.0;
    for (size_t i = 0; i < subject.size(); ++i) {
        const auto& p = subject[i];
        const auto& q = subject[(i + 1) % subject.size()];
        area += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(area) * 0.5;
}

} // namespace vendrel::test
