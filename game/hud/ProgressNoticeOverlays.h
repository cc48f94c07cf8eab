#pragma once

// Small full-frame overlays of the HUD: the crafting progress bar and result card, and the collection
// notice; the full-screen transition overlay is the toolkit's (FullscreenTransitionOverlay.h), shared
// with the login gate's connecting screen. Each appends quads to one UI layer for this frame only and
// keeps no state.
// Coordinates are UI pixels from the top-left corner of a w x h screen; text y values are baselines.

#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/FullscreenTransitionOverlay.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>

namespace vendrel::systems::hud {

class IconSpriteSet;

// The running craft: a gold frame, the track and a fill of (1 - craftSeconds / 3) of 240 px, centred,
// with the recipe's label above it ("Mining stone..." for kind 6, otherwise an empty label).
void drawCraftingProgressBar(UITextSystem& layer, const quoravel::GameplayState& state, uint32_t w, uint32_t h);

// The finished craft's card with its "Got it" button. Appends two UIButtons to state.uiButtons (even
// without a batch entity): the button (DismissCraftingResult), then the card (None).
void drawCraftingSuccessOverlay(UITextSystem& layer, quoravel::GameplayState& state, uint32_t w, uint32_t h);

// The collection notice while its seconds left are above 0, fading out over its last half second. Icon
// kind 0 draws no icon; kinds above 11 draw the loot pouch.
void drawCollectionNotificationOverlay(UITextSystem& layer, IconSpriteSet& icons, const quoravel::GameplayState& state,
                                       uint32_t w, uint32_t h);

// The icon of a notice's resource kind; empty for kind 0.
const char* collectionNoticeIconName(uint32_t kind);

} // namespace vendrel::systems::hud
