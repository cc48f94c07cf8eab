#pragma once

// The checks every town's catalog and placement table go through, written once. The cases are defined
// here, so one file of a test executable includes this and instantiates TownTableTest with its town's row,
// made by townTableRow.

#include "tests/game/world/TownContentTableTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace vendrel::test {

struct TownTableRow {
    const char* name = "";
    size_t tableSize = 0;
    std::vector<size_t> kindCounts; // entries of each kind, in kind order
    size_t (*kindCount)() = nullptr;
    const void* (*catalogAddress)() = nullptr;
    const void* (*tableAddress)() = nullptr;
    const void* (*tableData)() = nullptr;
    size_t (*currentTableSize)() = nullptr;
    void (*expectKindCounts)(std::span<const size_t>) = nullptr;
};

// The row of a town whose kinds are Kind, whose placement table Table() returns and whose catalog
// Catalog() returns.
template <typename Kind, auto Table, auto Catalog>
TownTableRow townTableRow(const char* name, size_t tableSize, std::vector<size_t> kindCounts)
{
    return TownTableRow{
        .name = name,
        .tableSize = tableSize,
        .kindCounts = std::move(kindCounts),
        .kindCount = [] { return Catalog().size(); },
        .catalogAddress = [] { return static_cast<const void*>(&Catalog()); },
        .tableAddress = [] { return static_cast<const void*>(&Table()); },
        .tableData = [] { return static_cast<const void*>(Table().data()); },
        .currentTableSize = [] { return Table().size(); },
        .expectKindCounts = [](std::span<const size_t> expected) {
            expectKindCountsAtUnitScale<Kind>(Table(), expected);
        },
    };
}

// gtest prints the town's name instead of the row's bytes.
inline void PrintTo(const TownTableRow& row, std::ostream* os)
{
    *os << row.name;
}

inline std::string townTableRowName(const ::testing::TestParamInfo<TownTableRow>& info)
{
    return info.param.name;
}

class TownTableTest : public ::testing::TestWithParam<TownTableRow> {};

TEST_P(TownTableTest, TableHoldsEveryKindInItsCount)
{
    const TownTableRow& town = GetParam();
    EXPECT_EQ(town.currentTableSize(), town.tableSize);
    ASSERT_EQ(town.kindCounts.size(), town.kindCount());
    town.expectKindCounts(town.kindCounts);
}

TEST_P(TownTableTest, SecondCallReturnsTheSameTable)
{
    const TownTableRow& town = GetParam();
    const void* first = town.tableAddress();
    const void* data = town.tableData();
    EXPECT_EQ(town.tableAddress(), first);
    EXPECT_EQ(town.tableData(), data);
    EXPECT_EQ(town.currentTableSize(), town.tableSize);
}

TEST_P(TownTableTest, SecondCallReturnsTheSameCatalog)
{
    EXPECT_EQ(GetParam().catalogAddress(), GetParam().catalogAddress());
}

} // namespace vendrel::test
