#pragma once

// Everything the HUD draws at a place in the world, once per HUD frame: floating texts, the players'
// nameplates, the fire warning, animal labels and health bars, NPC names, dropped-item tags, the
// campfire label, the developer's arrow labels and the rock mountain's context menu. All text goes
// to the world text layer; only the context menu goes to the HUD layer. Game thread only.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/systems/UITextSystem.h"
#include "game/hud/OverheadProjection.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::systems::hud {

// The HUD frame advances floating texts by this much per call, whatever the frame time.
inline constexpr float kFloatingTextStepSeconds = 1.0f / 60.0f;

// Draws every overlay in a fixed order. Nothing at all (floating texts do not age either) when the
// camera entity lacks a Transform or a Camera, or the screen width or height is 0. `window` is not
// used.
void drawHudWorldSpaceOverlays(ecs::Registry& registry, UITextSystem& worldTextLayer, UITextSystem& hudLayer,
                               quoravel::GameplayState& state, uint32_t playerEntity, uint32_t cameraEntity,
                               const platform::InputState& input, platform::Window* window,
                               bool flyingArrowLabelsShown, uint32_t screenWidth, uint32_t screenHeight);

// Ages each text by one step and erases those whose life ran out or whose rise reached maxRise (the
// next text is examined at once); draws the rest at their anchor (the anchor entity's position plus
// anchorOffset while it has a Transform, else `position`) raised by the rise. A text with a life or
// rise that is not a number is erased.
void updateAndDrawFloatingTexts(UITextSystem& layer, ecs::Registry& registry,
                                std::vector<quoravel::FloatingText>& texts, const core::Mat4& viewProjection,
                                uint32_t screenWidth, uint32_t screenHeight);

// The label (faded between 7 and 10 m from referencePosition, coloured by loot tier) and, while the
// animal is damaged, its health bar, over each listed entity with a Transform; tags behind a
// collider are hidden.
void drawAnimalOverlaysFor(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                           const std::vector<uint32_t>& entities, const char* label,
                           const core::Vec3& referencePosition, const OverheadViewContext& view);

// Label colour of an animal tier; absent (no loot identity) gives the plain animal colour.
core::Vec3 animalTierLabelColor(const quoravel::GameplayState& state, uint32_t entity);

// The name of every NPC with a Transform, faded between 20 and 25 m from the player (or the camera
// without a player), hidden behind colliders.
void drawNpcNameTags(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                     const core::Mat4& viewProjection, uint32_t screenWidth, uint32_t screenHeight,
                     const core::Vec3& cameraPosition);

// "Fire: <fuel>%" (or "Fire: Out") 2.5 m above the campfire, faded between 7 and 10 m from the player.
std::string campfireStatusText(float fuel, core::Vec3& colour);
void drawCampfireStatus(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                        const core::Mat4& viewProjection, uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud
