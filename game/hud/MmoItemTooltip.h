#pragma once

// The two tooltip cards that float beside the pointer over item slots: the full item card and the
// smaller storage-chest resource card. They draw on the layer they are given and read no input.

#include "game/inventory/MockMmoItem.h"

#include <cstdint>
#include <string>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

// What the storage chest shows about one resource.
struct ChestItemTooltipContent {
    std::string title;
    std::string category;
    std::string description; // wrapped
    std::string footer;
    uint8_t resourceKind = 0; // selects the icon
};

// The item card, 340 x scale wide and computeMmoItemTooltipHeight high, top-left at (x, y). Nothing for
// an item without a name.
void drawMmoItemTooltipAt(UITextSystem& layer, IconSpriteSet& icons, const MockMmoItem& item, float x, float y,
                          float scale, uint32_t screenWidth, uint32_t screenHeight);

// Where a panel puts the item card for the pointer at (px, py): left of the pointer, or right of it when
// that would start left of the screen; down from the pointer, pushed up to end 10 x scale above the
// bottom, and never above 10 x scale.
struct TooltipPlacement {
    float x = 0.0f;
    float y = 0.0f;
};
TooltipPlacement placeMmoItemTooltip(float pointerX, float pointerY, float height, float scale,
                                     uint32_t screenHeight);

// Places and draws the item card for the pointer; nothing for an item without a name.
void drawMmoItemTooltipNearPointer(UITextSystem& layer, IconSpriteSet& icons, const MockMmoItem& item,
                                   float pointerX, float pointerY, float scale, uint32_t screenWidth,
                                   uint32_t screenHeight);

// The chest card: 176 px wide, 204.53334 + 13.6 per description line high, right of the pointer or,
// when it would pass the right edge, left of it; pushed up to end at the bottom edge.
TooltipPlacement placeChestItemTooltip(float pointerX, float pointerY, size_t descriptionLines,
                                       uint32_t screenWidth, uint32_t screenHeight);
void drawChestItemTooltip(UITextSystem& layer, IconSpriteSet& icons, const ChestItemTooltipContent& content,
                          float pointerX, float pointerY, uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud
