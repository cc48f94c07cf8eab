/*
 * Tests `buildBagItemFromEquipmentLoot`, which turns an `EquipmentLoot` (kind, tier, stat seed)
 * into a `MockMmoItem` for the bag. Names, labels, flavour and stat lines come through i18n, so
 * the fixture pins English in its constructor and destructor. Level, weight, icon and rolled
 * numbers depend only on the loot and so survive a language switch. The tests pin exact items for
 * chosen seeds, the tier colours, the fields left at defaults, and how out-of-range kinds and
 * tiers wrap. They also sweep 400 seeds per kind and tier to bound every roll and show that builds
 * are deterministic.
 */
#include "game/inventory/EquipmentLootItem.h"

#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/ItemIconAtlas.h"
#include "game/i18n/I18n.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vendrel::core::Vec3;
using vendrel::quoravel::combat::EquipmentLoot;
using namespace vendrel::systems::hud;
namespace i18n = vendrel::quoravel::i18n;

// Sets only the three fields the builder reads from; the rest of the loot keeps its defaults.
EquipmentLoot loot(uint8_t kind, uint8_t tier, uint32_t seed)
{
    EquipmentLoot l;
    l.kind = kind;
    l.tier = tier;
    l.statSeed = seed;
    return l;
}

// Every test starts and ends in English, the default language.
struct LootItemFixture : ::testing::Test {
    LootItemFixture() { i18n::setLanguage(i18n::Language::English); }
    ~LootItemFixture() override { i18n::setLanguage(i18n::Language::English); }
};

// Expected channels are given as 0–255 and compared against 0–1 floats with a 1e-5 tolerance.
void expectColour(const Vec3& actual, float r, float g, float b)
{
    EXPECT_NEAR(actual.x, r / 255.0f, 1e-5f);
    EXPECT_NEAR(actual.y, g / 255.0f, 1e-5f);
    EXPECT_NEAR(actual.z, b / 255.0f, 1e-5f);
}

// The number inside a stat line such as "Raises your attack power by: 10%".
int statValue(const std::string& line)
{
    // `rfind` takes the last `": "`, and `stoi` stops at the `%`. For example, "…by: 10%" gives
    // 10.
    const size_t colon = line.rfind(": ");
    return std::stoi(line.substr(colon + 2));
}

TEST_F(LootItemFixture, LootBecomesACompleteEnglishItem)
{
    struct Case {
        EquipmentLoot loot;
        const char* name;
        const char* type;
        const char* flavour;
        const char* icon;
        int32_t rarity;
        int32_t level;
        int32_t weight;
        std::vector<std::string> stats;
    };
    // In every case rarity equals tier, and the number of stat lines equals tier, so tier 0 has
    // none. Level falls in tier*10+1..tier*10+10. Weight is set by kind, and the icon name joins
    // kind and tier colour.
    const Case cases[] = {
        {loot(0, 2, 0), "Iron Sword", "Weapon", "Well-made gear from a fierce beast, with solid bonuses.",
         "equip_sword_green", 2, 30, 12,
         {"Raises your attack power by: 10%", "Raises your critical hit rate by: 3%"}},
        {loot(0, 0, 7), "Iron Sword", "Weapon", "Plain gear from a common beast, with no bonus stats.",
         "equip_sword_white", 0, 6, 12, {}},
        {loot(1, 1, 12345), "Bamboo Bow", "Weapon", "Sturdy gear from a tougher beast, with a small bonus.",
         "equip_bow_blue", 1, 18, 8, {"Raises your attack power by: 3%"}},
        {loot(2, 3, 0xDEADBEEFu), "Bamboo Hat", "Headwear", "Rare gear from a savage beast, with powerful bonuses.",
         "equip_hat_purple", 3, 33, 3,
         {"Raises your defense rating by: 15%", "Raises your maximum health by: 61%",
          "Raises your inner power by: 25%"}},
        {loot(3, 4, 42), "Cloth Robe", "Outfit", "Legendary gear from a beast king, with supreme bonuses.",
         "equip_outfit_gold", 4, 48, 10,
         {"Raises your defense rating by: 40%", "Raises your maximum health by: 114%",
          "Raises your evasion rating by: 14%", "Raises your inner power by: 65%"}},
        {loot(4, 1, 99), "Travel Cloak", "Cloak", "Sturdy gear from a tougher beast, with a small bonus.",
         "equip_cape_blue", 1, 19, 4, {"Raises your evasion rating by: 1%"}},
        {loot(5, 4, 0xFFFFFFFFu), "Jade Pendant", "Accessory",
         "Legendary gear from a beast king, with supreme bonuses.", "equip_jade_pendant_gold", 4, 45, 1,
         {"Raises your inner power by: 71%", "Raises your maximum health by: 89%",
          "Raises your critical hit rate by: 13%", "Raises your attack power by: 38%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        const MockMmoItem item = buildBagItemFromEquipmentLoot(c.loot);
        EXPECT_EQ(item.name, c.name);
        EXPECT_EQ(item.typeLabel, c.type);
        EXPECT_EQ(item.description, c.flavour);
        EXPECT_EQ(item.iconName, c.icon);
        EXPECT_EQ(item.rarity, c.rarity);
        EXPECT_EQ(item.level, c.level);
        EXPECT_EQ(item.weight, c.weight);
        EXPECT_EQ(item.statLines, c.stats);
        EXPECT_EQ(item.quantity, 1);
        EXPECT_TRUE(item.fromEquipmentLoot);
        EXPECT_EQ(item.sourceLoot.kind, c.loot.kind);
        EXPECT_EQ(item.sourceLoot.tier, c.loot.tier);
        EXPECT_EQ(item.sourceLoot.statSeed, c.loot.statSeed);
        // Every equipment icon is a cell of the shared item icon atlas.
        EXPECT_EQ(itemIconAtlasCellIndexByName().count(item.iconName), 1u);
    }
}

TEST_F(LootItemFixture, RarityColourFollowsTheTier)
{
    struct Case {
        uint8_t tier;
        float r, g, b;
    };
    // Tiers 5 and 255 fall back to the tier-0 colour.
    const Case cases[] = {
        {0, 244, 230, 196}, {1, 121, 194, 192}, {2, 93, 181, 68}, {3, 160, 108, 213}, {4, 217, 164, 65},
        {5, 244, 230, 196}, {255, 244, 230, 196},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tier));
        expectColour(buildBagItemFromEquipmentLoot(loot(3, c.tier, 1)).nameColor, c.r, c.g, c.b);
    }
}

TEST_F(LootItemFixture, FieldsOutsideTheLootKeepTheirDefaults)
{
    // A tier-4 item still leaves every field the loot does not feed empty or zero.
    const MockMmoItem item = buildBagItemFromEquipmentLoot(loot(5, 4, 3));
    EXPECT_TRUE(item.loreText.empty());
    EXPECT_TRUE(item.requirementText.empty());
    EXPECT_TRUE(item.setName.empty());
    EXPECT_TRUE(item.setPieceLines.empty());
    EXPECT_TRUE(item.setBonusLines.empty());
    EXPECT_EQ(item.requiredLevel, 0);
    EXPECT_EQ(item.durability, 0);
    EXPECT_EQ(item.maxDurability, 0);
    EXPECT_FALSE(item.untradeable);
    EXPECT_EQ(item.resourceKind, 0);
}

TEST_F(LootItemFixture, TextsFollowTheLanguageWhileRollsStayTheSame)
{
    const EquipmentLoot sword = loot(0, 2, 0);
    const MockMmoItem english = buildBagItemFromEquipmentLoot(sword);
    i18n::setLanguage(i18n::Language::Vietnamese);
    const MockMmoItem vietnamese = buildBagItemFromEquipmentLoot(sword);
    i18n::setLanguage(i18n::Language::English);
    const MockMmoItem englishAgain = buildBagItemFromEquipmentLoot(sword);

    EXPECT_EQ(vietnamese.name, "Thiết Kiếm");
    EXPECT_EQ(vietnamese.typeLabel, "Vũ khí");
    EXPECT_EQ(vietnamese.description, "Trang bị tinh xảo từ thú dữ, có chỉ số cộng thêm khá.");
    EXPECT_EQ(vietnamese.statLines,
              (std::vector<std::string>{"Tăng sức công kích cơ bản thêm: 10%", "Tăng tỉ lệ chí mạng thêm: 3%"}));
    // Only the texts change with language. Level, weight and icon match the English build.
    EXPECT_EQ(vietnamese.level, english.level);
    EXPECT_EQ(vietnamese.weight, english.weight);
    EXPECT_EQ(vietnamese.iconName, english.iconName);

    EXPECT_EQ(englishAgain.name, english.name);
    EXPECT_EQ(englishAgain.statLines, english.statLines);
    EXPECT_EQ(englishAgain.level, english.level);
}

TEST_F(LootItemFixture, OutOfRangeKindAndTierStillGiveAnItem)
{
    // Kind 9: sword texts, but weight, pool and icon of kind 9 mod 6 (outfit).
    const MockMmoItem oddKind = buildBagItemFromEquipmentLoot(loot(9, 2, 5));
    EXPECT_EQ(oddKind.name, "Iron Sword");
    EXPECT_EQ(oddKind.typeLabel, "Weapon");
    EXPECT_EQ(oddKind.weight, 10);
    EXPECT_EQ(oddKind.iconName, "equip_outfit_green");
    EXPECT_EQ(oddKind.level, 22);
    EXPECT_EQ(oddKind.statLines, (std::vector<std::string>{"Raises your defense rating by: 5%",
                                                           "Raises your maximum health by: 26%"}));

    // Tier 7: tier-0 flavour, rarity and colour, no stats; level and icon from tier 7 mod 5.
    const MockMmoItem oddTier = buildBagItemFromEquipmentLoot(loot(1, 7, 77));
    EXPECT_EQ(oddTier.name, "Bamboo Bow");
    EXPECT_EQ(oddTier.description, "Plain gear from a common beast, with no bonus stats.");
    EXPECT_EQ(oddTier.rarity, 0);
    EXPECT_TRUE(oddTier.statLines.empty());
    EXPECT_EQ(oddTier.level, 27);
    EXPECT_EQ(oddTier.iconName, "equip_bow_green");
    expectColour(oddTier.nameColor, 244, 230, 196);
}

// Over many seeds every kind and tier keeps its level band, its line count and each stat's range,
// each stays below the next tier's minimum, and the same loot always builds the same item.
TEST_F(LootItemFixture, RollsStayInsideTheirTierRanges)
{
    struct Range {
        int lo, hi;
    };
    // [tier][stat type]: attack, defence, max health, inner power, evasion, critical.
    const Range ranges[5][6] = {
        {},
        {{3, 5}, {2, 3}, {10, 19}, {5, 9}, {1, 1}, {1, 1}},
        {{6, 11}, {4, 7}, {20, 39}, {10, 19}, {2, 3}, {2, 3}},
        {{12, 23}, {8, 15}, {40, 79}, {20, 39}, {4, 7}, {4, 7}},
        {{24, 48}, {16, 40}, {80, 160}, {40, 80}, {8, 24}, {8, 16}},
    };
    // For each kind, the stat type of line i in order. Kind 0 gives attack then critical, matching
    // the Iron Sword's two lines.
    const int pools[6][4] = {{0, 5, 2, 3}, {0, 5, 4, 3}, {1, 2, 3, 4}, {1, 2, 4, 3}, {4, 1, 2, 5}, {3, 2, 5, 0}};
    for (uint8_t kind = 0; kind < 6; ++kind) {
        for (uint8_t tier = 0; tier < 5; ++tier) {
            bool seenLo[4] = {}, seenHi[4] = {};
            bool seenLevel[10] = {};
            for (uint32_t seed = 0; seed < 400; ++seed) {
                // Unsigned multiplication wraps modulo 2^32 and scatters consecutive seeds across
                // the whole 32-bit range.
                const uint32_t mixed = seed * 2654435761u;
                const MockMmoItem item = buildBagItemFromEquipmentLoot(loot(kind, tier, mixed));
                ASSERT_GE(item.level, tier * 10 + 1);
                ASSERT_LE(item.level, tier * 10 + 10);
                // Marks the level's offset 0..9 within the band, so every one of the ten levels
                // must appear over the 400 seeds.
                seenLevel[item.level - tier * 10 - 1] = true;
                ASSERT_EQ(item.statLines.size(), static_cast<size_t>(tier));
                for (size_t i = 0; i < item.statLines.size(); ++i) {
                    // The bound comes from the tier and the stat type the kind's pool puts at line
                    // i.
                    const Range r = ranges[tier][pools[kind][i]];
                    const int v = statValue(item.statLines[i]);
                    ASSERT_GE(v, r.lo) << item.statLines[i];
                    ASSERT_LE(v, r.hi) << item.statLines[i];
                    seenLo[i] = seenLo[i] || v == r.lo;
                    seenHi[i] = seenHi[i] || v == r.hi;
                }
                // Building the same loot twice must give an identical level and identical lines.
                const MockMmoItem again = buildBagItemFromEquipmentLoot(loot(kind, tier, mixed));
                ASSERT_EQ(again.level, item.level);
                ASSERT_EQ(again.statLines, item.statLines);
            }
            for (bool seen : seenLevel) {
                EXPECT_TRUE(seen) << "kind " << int(kind) << " tier " << int(tier);
            }
            // Both ends of every range are reachable.
            for (int i = 0; i < tier; ++i) {
                EXPECT_TRUE(seenLo[i] && seenHi[i]) << "kind " << int(kind) << " tier " << int(tier) << " line " << i;
            }
        }
    }
}

} // namespace
