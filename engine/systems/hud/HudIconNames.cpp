/*
 * Defines the HUD's icon name lists. kHudIconNames is built during static initialisation by
 * joining the mesh list and the sprite-only list, so it depends on both being constructed before
 * it.
 */
#include "engine/systems/hud/HudIconNames.h"

namespace vendrel::systems::hud {

std::vector<std::string> concatenateIconNameLists(const std::vector<std::string>& a,
                                                  const std::vector<std::string>& b)
{
    std::vector<std::string> joined;
    // Reserving the combined size keeps the two inserts to a single allocation. Two empty inputs
    // give an empty result.
    joined.reserve(a.size() + b.size());
    joined.insert(joined.end(), a.begin(), a.end());
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Defined in one translation unit in this order, so kHudIconNames sees its parts initialised.
const std::vector<std::string> kHudIconNamesWithObjMesh = {"mission_book", "mission_exclamation", "fire", "chest",
                                                           "silver_tael"};

const std::vector<std::string> kHudIconNamesSpriteOnly = {
    "character",     "martial_arts",   "pk_status",        "battlefield",     "guild",
    "help",          "settings",       "menu_character",   "menu_inventory",  "menu_martial_arts",
    "menu_mission",  "menu_pk_status", "menu_battlefield", "menu_guild",      "menu_cash_shop",
    "menu_help",     "menu_settings",
};

// Holds 5 + 17 = 22 names with the mesh icons first, so an index below 5 marks an icon that also
// has a mesh.
const std::vector<std::string> kHudIconNames = concatenateIconNameLists(kHudIconNamesWithObjMesh,
                                                                        kHudIconNamesSpriteOnly);

// 19 names that mix the item_ and icon_ prefixes. Each name is used exactly as written in its
// image path.
const std::vector<std::string> kItemIconNames = {
    "item_book",   "item_horn",   "item_cape",   "item_potion", "item_crystal", "item_armor", "item_food",
    "item_stone",  "item_chest",  "item_censer", "item_flag",   "item_horse",   "icon_gold",  "icon_silver",
    "icon_copper", "icon_diamond", "icon_shop",  "icon_expand", "icon_bag",
};

// 13 skill icon names.
const std::vector<std::string> kSkillIconNames = {
    "skill_basic_inner_power",  "skill_vitality_recovery", "skill_palm_technique", "skill_sect_signature_art",
    "skill_lightness",          "skill_basic_swordsmanship", "skill_fire_technique", "skill_earth_escape",
    "skill_diamond_body_guard", "skill_critical_strike",   "skill_ultimate",       "skill_attack_sword",
    "skill_attack_bow",
};

} // namespace vendrel::systems::hud
