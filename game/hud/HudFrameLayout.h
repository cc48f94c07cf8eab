#pragma once

// Placement and labels of the HUD frame's own pieces that other panels need too: the environment
// readout's words, the minimap's captured square, the chat panel's top and its tab strip.

#include "engine/renderer/ForwardRenderer.h"
#include "game/i18n/I18n.h"

#include <cstdint>

namespace vendrel::systems::hud {

// Key of the weather word: "Clear" below 0.33, "Rain" below 0.8, else "Storm".
quoravel::i18n::StringKey weatherLabelKey(float weatherIntensity);
// Key of the time-of-day word: "Night" below 0.2, "Dawn" below 0.3, "Day" below 0.7, "Dusk" below 0.8,
// else "Night".
quoravel::i18n::StringKey timeOfDayLabelKey(float timeOfDay);

// The square of ground the minimap shows for a town whose map rectangle has these half extents.
renderer::TopDownMapCaptureRegion minimapCaptureRegion(float halfExtentX, float halfExtentZ);

// Top of the chat panel, which sits above the bottom bar.
inline float chatPanelTop(uint32_t screenHeight)
{
    return static_cast<float>(screenHeight) - 46.4f - 14.0f - 176.0f;
}

struct ChatTabDefinition {
    uint8_t channel = 0;
    quoravel::i18n::StringKey label{};
};

// "All", "World", "System", "Guild", "Party", in strip order.
const ChatTabDefinition (&chatTabDefinitions())[5];

} // namespace vendrel::systems::hud
