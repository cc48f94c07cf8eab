#pragma once

// The shared item icon atlas: one image of 8 columns x 5 rows of equal cells, cell i at row i / 8
// (row 0 at the top of the image) and column i % 8.

#include "engine/systems/UiQuadBuilders.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vendrel::systems::hud {

inline constexpr uint32_t kItemIconAtlasColumns = 8;
inline constexpr uint32_t kItemIconAtlasRows = 5;
inline constexpr uint32_t kItemIconAtlasCellCount = kItemIconAtlasColumns * kItemIconAtlasRows;

inline constexpr const char* kItemIconAtlasPath = "assets/textures/icons/item_icon_atlas.png";

// Cell names in cell order.
extern const std::array<std::string_view, kItemIconAtlasCellCount> kItemIconAtlasCellNames;

// Name of every cell -> its index 0..39; built on first use, shared by the process.
const std::unordered_map<std::string, std::size_t>& itemIconAtlasCellIndexByName();

// Texture region of cell `index` (< 40) with v growing upwards through the stored image (images are
// stored bottom row first): u0..u1 across the column, v0 the cell's lower edge, v1 its upper edge.
// A sprite drawn with flipV puts v1 on its top corners.
UiSpriteRegion itemIconAtlasCellRegion(uint32_t index);

} // namespace vendrel::systems::hud
