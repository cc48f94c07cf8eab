#pragma once

// The bar along the bottom edge: ten hotbar slots with the number-key shortcuts, the sword and bow
// attack buttons, the right menu, a resource stack taken from the storage chest (dropped into the world
// with a click) and the ghost of a skill dragged from the skill tree. Writes only request flags and
// small state; the gameplay update acts on them in the next frame.

#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems::hud {

// Left edge of the bar for a screen `w` wide; the bar is centred.
float bottomBarLeft(uint32_t w);

// Top-left corner of hotbar slot k (0..9).
core::Vec2 hotbarSlotOrigin(uint32_t w, uint32_t h, int slot);

// The number keys are read every frame a key is held: the key's slot is selected and, when it holds a
// skill, a cast of that skill is requested. A drop needs the chest closed, a player Transform and an
// amount above 0; it draws twice from the process-wide rand(). It lands where quoravel::clickableDropPoint
// puts it for the camera the frame is drawn from (ecs::drawnCameraEntity): where a click from there on any
// part of the stack as drawn picks it. Where that camera sees no landing, or there is no camera, the stack
// lands as without one: only out of the large click spheres.
void drawBottomHudBar(UITextSystem& hudLayer, ecs::Registry& registry, uint32_t playerEntity,
                      quoravel::GameplayState& state, uint32_t w, uint32_t h, const platform::InputState& input,
                      IconSpriteSet& hudIcons, UITextSystem& hotbarBadgeLayer);

} // namespace vendrel::systems::hud
