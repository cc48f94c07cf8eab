/*
 * Checks the atlas cell lookup and the joining of icon name lists without loading any images.
 * Lookups must match exactly, so the empty, upper-case and trailing-space names all miss. Every
 * call must return the same map object. Joining must keep order and duplicates and leave its
 * inputs unchanged. The last test builds the HUD's full list: HUD icons, then item icons, then
 * skill icons.
 */
#include "engine/systems/hud/HudIconNames.h"
#include "engine/systems/hud/ItemIconAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vendrel::systems::hud;

TEST(ItemIconLookup, CellsByNameIncludingUnknownNames)
{
    struct Case {
        const char* name;
        bool found;
        uint32_t cell;
    };
    // icon_gold is not a cell name, so its cell value of 0 is never compared.
    const Case cases[] = {
        {"equip_bow_blue", true, 0},   {"equip_cape_blue", true, 5}, {"equip_hat_gold", true, 11},
        {"res_coconut", true, 31},     {"raw_meat", true, 39},       {"icon_gold", false, 0},
        {"", false, 0},                {"EQUIP_BOW_BLUE", false, 0}, {"equip_bow_blue ", false, 0},
    };
    const auto& cells = itemIconAtlasCellIndexByName();
    for (const Case& c : cases) {
        // find rather than at lets absent names be checked without an exception.
        const auto it = cells.find(c.name);
        ASSERT_EQ(it != cells.end(), c.found) << '"' << c.name << '"';
        if (c.found) {
            EXPECT_EQ(it->second, c.cell) << c.name;
        }
    }
}

TEST(ItemIconLookup, EveryCallSharesOneMap)
{
    // Comparing addresses proves that repeated calls return one map rather than equal copies.
    const auto* first = &itemIconAtlasCellIndexByName();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(&itemIconAtlasCellIndexByName(), first);
    }
}

TEST(ItemIconLookup, JoiningKeepsOrderAndDuplicatesAndLeavesInputsAlone)
{
    const std::vector<std::string> empty;
    const std::vector<std::string> three = {"fire", "chest", "fire"};
    const std::vector<std::string> two = {"chest", "guild"};
    EXPECT_EQ(concatenateIconNameLists(empty, three), three);
    EXPECT_EQ(concatenateIconNameLists(three, empty), three);
    EXPECT_TRUE(concatenateIconNameLists(empty, empty).empty());
    EXPECT_EQ(concatenateIconNameLists(three, two),
              (std::vector<std::string>{"fire", "chest", "fire", "chest", "guild"}));
    // The joins above took these vectors by const reference; the contents are rechecked to show
    // they are unchanged.
    EXPECT_EQ(three, (std::vector<std::string>{"fire", "chest", "fire"}));
    EXPECT_EQ(two, (std::vector<std::string>{"chest", "guild"}));
}

TEST(ItemIconLookup, TheHudsFullIconListHoldsFiftyFourNames)
{
    const std::vector<std::string> full =
        concatenateIconNameLists(concatenateIconNameLists(kHudIconNames, kItemIconNames), kSkillIconNames);
    // 22 HUD names plus 19 item names plus 13 skill names make 54, so items start at index 22 and
    // skills at 22 + 19 = 41.
    ASSERT_EQ(full.size(), 54u);
    EXPECT_EQ(full[0], "mission_book");
    EXPECT_EQ(full[22], kItemIconNames.front());
    EXPECT_EQ(full[41], kSkillIconNames.front());
    EXPECT_EQ(full.back(), "skill_attack_bow");
}

} // namespace
