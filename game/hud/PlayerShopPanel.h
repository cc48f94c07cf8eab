#pragma once

// The player's stall: a grid that mirrors the first 35 bag slots, a fixed text line and three buttons
// of which only "Cancel" acts. Docks left of the bag while the bag is drawn, else centred. Game thread
// only.

#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

// Docked: 375 x 647 at the bag's scale, 10 x scale left of the bag at its top; alone: centred at
// 0.8 x min(max(W - 40, 1) / 375, 1). The shop's drag offset is added in both cases.
ModalGeometry playerShopGeometry(const quoravel::GameplayState& state, uint32_t screenWidth, uint32_t screenHeight,
                                 const ModalGeometry* bag);

void drawPlayerShopPanel(UITextSystem& layer, quoravel::GameplayState& state, uint32_t screenWidth,
                         uint32_t screenHeight, const platform::InputState& input, IconSpriteSet& icons,
                         UITextSystem& tooltipLayer, IconSpriteSet& tooltipIcons, int iconSortOrder,
                         const ModalGeometry* bag);

} // namespace vendrel::systems::hud
