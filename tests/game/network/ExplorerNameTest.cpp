/*
 * Tests the explorer name generator: drawBelow must agree with the standard uniform draw on
 * mt19937 for the same seed, and the generated name is the localized title picked by the first
 * draw followed by a number from the second.
 */
#include "game/i18n/I18n.h"
#include "game/network/ExplorerName.h"

#include <gtest/gtest.h>

#include <regex>

namespace vendrel::test {
namespace {

using namespace quoravel;

// libstdc++'s uniform_int_distribution uses the same multiply-and-reject draw on a 32-bit engine, so it
// serves as an independent reference for the rejection threshold.
TEST(ExplorerName, DrawsMatchTheStandardUniformDrawForManySeeds) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
        std::mt19937 ours(seed), reference(seed);
        // A bound of 1 can only yield 0. Because all draws share one engine, any draw that
        // consumed a different number of engine outputs would shift every later comparison.
        for (uint32_t bound : {8u, 999u, 3u, 1u}) {
            std::uniform_int_distribution<uint32_t> distribution(0, bound - 1);
            ASSERT_EQ(network::drawBelow(ours, bound), distribution(reference)) << "seed " << seed;
        }
    }
}

TEST(ExplorerName, NameFollowsTheLanguageWithTitleThenNumber) {
    i18n::setLanguage(i18n::Language::English);
    std::mt19937 engine(12345);
    const std::string name = network::generateExplorerName(engine);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match,
                                 std::regex("Explorer (Brave|Mysterious|Daring|Swift|Resilient|Bold|Silent|Radiant) "
                                            "#([0-9]+)")))
        << name;
    const int number = std::stoi(match[2]);
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 999);

    std::mt19937 replay(12345);
    const uint32_t title = network::drawBelow(replay, 8);
    // Replaying the seed gives the title index below 8, then 0 to 998 plus one, which is the 1 to
    // 999 checked above.
    const uint32_t drawn = network::drawBelow(replay, 999) + 1;
    EXPECT_EQ(match[1], i18n::get(i18n::StringKey{int32_t(305 + title)}));
    EXPECT_EQ(uint32_t(number), drawn);

    i18n::setLanguage(i18n::Language::Vietnamese);
    std::mt19937 again(12345);
    EXPECT_NE(network::generateExplorerName(again), name);
    // Resets English, since the language setting outlives this test.
    i18n::setLanguage(i18n::Language::English);
}

} // namespace
} // namespace vendrel::test
