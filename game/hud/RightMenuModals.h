#pragma once

// The right-menu modal dispatcher: every right-menu modal whose open flag is set, in a fixed order, on
// the layers its tier was given this frame; plus the cash shop's frame with its first catalogue request
// and the three small modals (PK status, battlefield, help). Game thread only.

#include "engine/platform/InputState.h"
#include "game/hud/HudTextBatchSet.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

// The small modals' rectangle: 380 x height at 0.8 x min(max(W - 40, 1) / 380, 1), centred plus offset.
ModalGeometry smallRightMenuModalGeometry(uint32_t screenWidth, uint32_t screenHeight, float designHeight,
                                          core::Vec2 offset);

// The cash shop's rectangle: 884 x 592 at 0.8 x min(max(W - 40, 1) / 884, 1), centred plus offset.
ModalGeometry cashShopGeometry(uint32_t screenWidth, uint32_t screenHeight, core::Vec2 offset);

// Character sheet, bag (with the player shop docked beside it), the player shop alone, cash shop, skill
// tree, PK status, battlefield, help, settings. Tooltips and dialogs go to the top layer; each tier's
// modal draws on that tier's layer and icon set at this frame's orders.
void drawRightMenuModals(UITextSystem& modalLayer, quoravel::GameplayState& state, uint32_t screenWidth,
                         uint32_t screenHeight, const platform::InputState& input, IconSpriteSet& modalIcons,
                         UITextSystem& topLayer, IconSpriteSet& topIcons, UITextSystem& bagTierLayer,
                         IconSpriteSet& bagTierIcons, ModalRenderTier bagTier, UITextSystem& shopTierLayer,
                         IconSpriteSet& shopTierIcons, ModalRenderTier shopTier, UITextSystem& characterTierLayer,
                         IconSpriteSet& characterTierIcons);

} // namespace vendrel::systems::hud
