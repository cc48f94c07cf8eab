#include "game/hud/MmoItemTooltipHeight.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "game/inventory/EquipmentLootItem.h"
#include "game/i18n/I18n.h"
#include "tests/engine/systems/UiTextTestAtlas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vendrel::quoravel::combat::EquipmentLoot;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
namespace i18n = vendrel::quoravel::i18n;

struct TooltipFixture : ::testing::Test {
    TooltipFixture()
    {
        i18n::setLanguage(i18n::Language::English);
        layer.atlas = vendrel::test::uiTestAtlas();
    }
    ~TooltipFixture() override { i18n::setLanguage(i18n::Language::English); }

    // Lines of a wrapped tooltip text at scale s: 18 x s in 310 x s.
    size_t lines(const std::string& text, float s)
    {
        return wrapUiTextIntoLines(layer.atlas, text, 18.0f * s, 340.0f * s - 30.0f * s).size();
    }

    UITextSystem layer;
};

TEST_F(TooltipFixture, SetBonusPreambleJoinsTheTwoTextsAroundTheSetName)
{
    EXPECT_EQ(mmoItemSetBonusPreambleMessage("Sea Eagle"),
              "Equipment of Sea Eagle worn while training martial arts, imposing yet graceful");
    EXPECT_EQ(mmoItemSetBonusPreambleMessage(""),
              "Equipment of  worn while training martial arts, imposing yet graceful");
    i18n::setLanguage(i18n::Language::Vietnamese);
    EXPECT_EQ(mmoItemSetBonusPreambleMessage("Hải Ưng"), std::string("Trang bị của Hải Ưng") + i18n::get(i18n::StringKey{174}));
}

TEST_F(TooltipFixture, TierZeroEquipmentHasLevelWeightTypeAndFlavourRows)
{
    EquipmentLoot loot;
    loot.kind = 0;
    loot.tier = 0;
    loot.statSeed = 7;
    const MockMmoItem item = buildBagItemFromEquipmentLoot(loot);
    ASSERT_TRUE(item.statLines.empty());
    ASSERT_EQ(lines(item.description, 1.0f), 2u) << "fixture: the flavour text wraps onto two lines";
    // 199.5 header + level + weight + type + gap + two flavour lines + bottom margin.
    EXPECT_FLOAT_EQ(computeMmoItemTooltipHeight(layer, item, 1.0f), 199.5f + 24 + 24 + 24 + 15 + 48 + 30);
}

TEST_F(TooltipFixture, LoreTextCountsOnlyWithoutALevel)
{
    MockMmoItem item;
    item.name = "Scroll";
    item.loreText = "An old scroll";
    ASSERT_EQ(lines(item.loreText, 1.0f), 1u);
    // Header, type, gap, no flavour lines, gap + one lore line, bottom.
    EXPECT_FLOAT_EQ(computeMmoItemTooltipHeight(layer, item, 1.0f), 199.5f + 24 + 15 + 15 + 24 + 30);
    item.level = 1;
    // The lore section goes; the level row comes.
    EXPECT_FLOAT_EQ(computeMmoItemTooltipHeight(layer, item, 1.0f), 199.5f + 24 + 24 + 15 + 30);
}

TEST_F(TooltipFixture, SetBonusesWithoutASetNameStillCountThePreamble)
{
    MockMmoItem item;
    item.name = "Ring";
    item.setBonusLines = {"+1", "+2", "+3"};
    const size_t preamble = lines(mmoItemSetBonusPreambleMessage(""), 1.0f);
    ASSERT_EQ(preamble, 2u);
    // Header, type, gap, then gap + two preamble lines + three bonus lines, bottom.
    EXPECT_FLOAT_EQ(computeMmoItemTooltipHeight(layer, item, 1.0f), 199.5f + 24 + 15 + 15 + 48 + 72 + 30);
}

// Every row at once, at scale 1.5, against a sum worked out row by row.
TEST_F(TooltipFixture, EveryRowAtAScale)
{
    const float s = 1.5f;
    MockMmoItem item;
    item.name = "Sea Eagle Blade";
    item.level = 12;
    item.statLines = {"a", "b"};
    item.weight = 3;
    item.durability = 5;
    item.maxDurability = 10;
    item.requiredLevel = 10;
    item.untradeable = true;
    item.requirementText = "Sect disciples only";
    item.setPieceLines = {"Blade", "Helm", "Robe"};
    item.setName = "Sea Eagle";
    item.description = "Short";
    item.setBonusLines = {"x"};
    item.loreText = "Hidden because the item has a level";
    ASSERT_EQ(lines(i18n::get(i18n::StringKey{172}), s), 2u);
    ASSERT_EQ(lines(item.requirementText, s), 1u);
    ASSERT_EQ(lines(item.description, s), 1u);
    ASSERT_EQ(lines(mmoItemSetBonusPreambleMessage(item.setName), s), 2u);

    // In units of s: 199.5 header; level 24; gap 15 + stats 48; weight, durability, required level
    // 72; untradeable 48; note 24; type 24; set name 24 + pieces 72 + gap 15; flavour 24;
    // gap 15 + preamble 48 + bonus 24; bottom 30.
    const float expected = (199.5f + 24 + 15 + 48 + 72 + 48 + 24 + 24 + 24 + 72 + 15 + 24 + 15 + 48 + 24 + 30) * s;
    EXPECT_NEAR(computeMmoItemTooltipHeight(layer, item, s), expected, 1e-3f);
}

} // namespace
