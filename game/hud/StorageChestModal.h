#pragma once

// The storage chest: the gathered resources in a 4 x 5 grid of cells with their amounts, the hovered
// resource's tooltip and the silver taels. A click picks a resource's whole stack up for the bottom bar
// to drop into the world. Opened by a finished gather on the chest, drawn by the HUD frame. Game thread
// only.

#include "engine/platform/InputState.h"
#include "engine/systems/hud/HudCloseButton.h"
#include "engine/systems/hud/HudWidgetTypes.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/hud/MmoItemTooltip.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

// The chest's rectangle and its scale U = min(1, max(1, H - 60) / 378.4, max(1, W - 40) / base width),
// centred plus storage chest offset; the base width is at least 243.2 and fits the title.
ModalGeometry storageChestGeometry(const UITextSystem& layer, const quoravel::GameplayState& state,
                                   uint32_t screenWidth, uint32_t screenHeight);

// The close disc on the chest's lid, and cell `index` (0 to 19, four to a row; cell k - 1 holds resource
// kind k) of the grid.
HudCloseButtonDisc storageChestCloseDisc(const ModalGeometry& geometry);
HudRect storageChestCell(const ModalGeometry& geometry, int index);

// What the tooltip of a resource kind with this amount says.
ChestItemTooltipContent chestResourceTooltip(int32_t kind, int32_t amount);

// Draws the chest on `layer` (icons from `icons`) and the tooltip on `tooltipLayer`; handles the header
// drag, the close disc and picking a resource.
void drawStorageChestModal(UITextSystem& layer, IconSpriteSet& icons, UITextSystem& tooltipLayer,
                           IconSpriteSet& tooltipIcons, quoravel::GameplayState& state,
                           const platform::InputState& input, uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud
