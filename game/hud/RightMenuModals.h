#pragma once

// The right-menu modal dispatcher: every right-menu modal whose open flag is set, in a fixed order, on
// the layers its tier was given this frame; plus the cash shop's frame with its first catalogue request
// and the three small modals (PK status, battlefield, help). Game thread only.

#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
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

// One tier's layer and icon set and its sort orders after this frame's re-sort.
struct RightMenuTier {
    UITextSystem* layer = nullptr;
    IconSpriteSet* icons = nullptr;
    ModalRenderTier orders;
};

struct RightMenuLayers {
    UITextSystem* modalLayer = nullptr;
    IconSpriteSet* modalIcons = nullptr;
    UITextSystem* topLayer = nullptr;
    IconSpriteSet* topIcons = nullptr;
    RightMenuTier bag;
    RightMenuTier shop;
    RightMenuTier character;
};

// The layers of the batch set with the tier orders of this frame.
RightMenuLayers rightMenuLayers(HudTextBatchSet& set, const HudModalTiers& tiers);

// Character sheet, bag (with the player shop docked beside it), the player shop alone, cash shop, skill
// tree, PK status, battlefield, help, settings.
void drawRightMenuModals(const RightMenuLayers& layers, quoravel::GameplayState& state, uint32_t screenWidth,
                         uint32_t screenHeight, const platform::InputState& input, platform::Window* window);

} // namespace vendrel::systems::hud
