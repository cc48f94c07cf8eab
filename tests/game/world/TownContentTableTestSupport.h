#pragma once

// What the town catalog and placement table tests share: a catalog row checked against the expected one,
// per-kind counts of a placement table, and placement rows checked at their indices.

#include "game/world/TownAssetSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vendrel::test {

// One expected catalog row. The model is under the town's folder unless it starts with "assets/".
template <typename Kind>
struct ExpectedCatalogRow {
    Kind kind;
    const char* model;
    quoravel::mekongtown::LocalFootprintRectangle footprint;
    float height;
    uint32_t colliderMode;
    bool auxFlag;
    bool castsShadow;
};

inline std::string expectedModelPath(const std::string& folder, const std::string& model)
{
    return model.rfind("assets/", 0) == 0 ? model : folder + model;
}

// The whole spec, down to the absent far model.
template <typename Kind>
void expectCatalogRow(const quoravel::mekongtown::MekongTownAssetSpec& spec, const ExpectedCatalogRow<Kind>& row,
                      const std::string& folder)
{
    ASSERT_NE(spec.modelPath, nullptr);
    EXPECT_EQ(std::string(spec.modelPath), expectedModelPath(folder, row.model));
    EXPECT_EQ(spec.lodModelPath, nullptr);
    EXPECT_EQ(spec.lodDistance, 0.0f);
    EXPECT_EQ(spec.footprint.minX, row.footprint.minX);
    EXPECT_EQ(spec.footprint.maxX, row.footprint.maxX);
    EXPECT_EQ(spec.footprint.minZ, row.footprint.minZ);
    EXPECT_EQ(spec.footprint.maxZ, row.footprint.maxZ);
    EXPECT_EQ(spec.height, row.height);
    EXPECT_EQ(spec.colliderMode, row.colliderMode);
    EXPECT_EQ(spec.auxFlag, row.auxFlag);
    EXPECT_EQ(spec.castsShadow, row.castsShadow);
}

// Each row checked against the catalog entry of its kind.
template <typename Kind, size_t N>
void expectCatalogRows(const std::array<quoravel::mekongtown::MekongTownAssetSpec, N>& catalog,
                       std::span<const ExpectedCatalogRow<Kind>> rows, const std::string& folder)
{
    for (const ExpectedCatalogRow<Kind>& row : rows) {
        const uint32_t kind = static_cast<uint32_t>(row.kind);
        ASSERT_LT(kind, catalog.size());
        SCOPED_TRACE(row.model);
        expectCatalogRow(catalog[kind], row, folder);
    }
}

// The rows are the whole catalog, one per kind in kind order.
template <typename Kind, size_t N>
void expectWholeCatalog(const std::array<quoravel::mekongtown::MekongTownAssetSpec, N>& catalog,
                        std::span<const ExpectedCatalogRow<Kind>> rows, const std::string& folder)
{
    ASSERT_EQ(rows.size(), catalog.size());
    for (uint32_t kind = 0; kind < catalog.size(); ++kind) {
        ASSERT_EQ(static_cast<uint32_t>(rows[kind].kind), kind);
    }
    expectCatalogRows(catalog, rows, folder);
}

// How many entries of the table are of the kind.
template <typename Placement, typename Kind>
size_t countOfKind(const std::vector<Placement>& table, Kind kind)
{
    return static_cast<size_t>(
        std::count_if(table.begin(), table.end(), [kind](const Placement& p) { return p.kind == kind; }));
}

// expected[k] entries of kind k for every kind, each at scale 1.
template <typename Kind, typename Placement>
void expectKindCountsAtUnitScale(const std::vector<Placement>& table, std::span<const size_t> expected)
{
    for (uint32_t kind = 0; kind < expected.size(); ++kind) {
        EXPECT_EQ(countOfKind(table, static_cast<Kind>(kind)), expected[kind]) << "kind " << kind;
    }
    for (const Placement& p : table) {
        EXPECT_EQ(p.placement.scale, 1.0f);
    }
}

// One table entry expected at an index.
template <typename Kind>
struct ExpectedPlacementRow {
    size_t index;
    Kind kind;
    float x;
    float z;
    float yaw;
};

// How closely a table entry must match; 0 compares to within four ulps (EXPECT_FLOAT_EQ).
struct PlacementTolerance {
    float position = 0.0f;
    float yaw = 0.0f;
};

inline void expectClose(float actual, float expected, float tolerance)
{
    if (tolerance == 0.0f) {
        EXPECT_FLOAT_EQ(actual, expected);
    } else {
        EXPECT_NEAR(actual, expected, tolerance);
    }
}

template <typename Placement, typename Kind>
void expectPlacementRows(const std::vector<Placement>& table, std::span<const ExpectedPlacementRow<Kind>> rows,
                         PlacementTolerance tolerance)
{
    for (const ExpectedPlacementRow<Kind>& row : rows) {
        ASSERT_LT(row.index, table.size());
        const Placement& p = table[row.index];
        SCOPED_TRACE(row.index);
        EXPECT_EQ(p.kind, row.kind);
        expectClose(p.placement.x, row.x, tolerance.position);
        expectClose(p.placement.z, row.z, tolerance.position);
        expectClose(p.placement.yaw, row.yaw, tolerance.yaw);
        EXPECT_EQ(p.placement.scale, 1.0f);
    }
}

} // namespace vendrel::test
