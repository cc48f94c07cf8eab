/*
 * Defines the names of the 40 item atlas cells in index order, a lazily built map from name to
 * index, and the conversion of an index into a texture region. A caller looks a name up in the map
 * and passes the index to itemIconAtlasCellRegion to get the region it samples.
 */
#include "engine/systems/hud/ItemIconAtlas.h"

#include <cassert>

namespace vendrel::systems::hud {

// Position in this array is the cell index, so reordering entries changes which image region each
// name shows.
const std::array<std::string_view, kItemIconAtlasCellCount> kItemIconAtlasCellNames = {
    "equip_bow_blue",          "equip_bow_gold",          "equip_bow_green",          "equip_bow_purple",
    "equip_bow_white",         "equip_cape_blue",         "equip_cape_gold",          "equip_cape_green",
    "equip_cape_purple",       "equip_cape_white",        "equip_hat_blue",           "equip_hat_gold",
    "equip_hat_green",         "equip_hat_purple",        "equip_hat_white",          "equip_jade_pendant_blue",
    "equip_jade_pendant_gold", "equip_jade_pendant_green", "equip_jade_pendant_purple", "equip_jade_pendant_white",
    "equip_outfit_blue",       "equip_outfit_gold",       "equip_outfit_green",       "equip_outfit_purple",
    "equip_outfit_white",      "equip_sword_blue",        "equip_sword_gold",         "equip_sword_green",
    "equip_sword_purple",      "equip_sword_white",       "loot_pouch",               "res_coconut",
    "res_leaf",                "res_shell",               "res_stone",                "res_trunk",
    "res_wood",                "chicken_meat",            "rabbit_meat",              "raw_meat",
};

const std::unordered_map<std::string, std::size_t>& itemIconAtlasCellIndexByName()
{
    // The static is initialised once on first call; if a name appeared twice, emplace would keep
    // its first index.
    static const std::unordered_map<std::string, std::size_t> cellIndexByName = [] {
        std::unordered_map<std::string, std::size_t> map;
        for (std::size_t i = 0; i < kItemIconAtlasCellCount; ++i) {
            map.emplace(std::string(kItemIconAtlasCellNames[i]), i);
        }
        return map;
    }();
    return cellIndexByName;
}

UiSpriteRegion itemIconAtlasCellRegion(uint32_t index)
{
    // Indices must be below 40; the assert checks this only when assertions are enabled.
    assert(index < kItemIconAtlasCellCount);
    const float column = static_cast<float>(index % kItemIconAtlasColumns);
    const float row = static_cast<float>(index / kItemIconAtlasColumns);
    const float rows = static_cast<float>(kItemIconAtlasRows);
    UiSpriteRegion region;
    // 0.125 is one of the 8 columns.
    region.u0 = column * 0.125f;
    region.u1 = (column + 1.0f) * 0.125f;
    // For index 9: column 1, row 1, so u runs 0.125..0.25 and v runs 1 - 2/5 = 0.6 up to 1 - 1/5 =
    // 0.8.
    region.v0 = 1.0f - (row + 1.0f) / rows;
    region.v1 = 1.0f - row / rows;
    return region;
}

} // namespace vendrel::systems::hud
