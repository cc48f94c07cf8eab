#pragma once

// The mission modal (the current quest's title, its text centred in a dark panel with "- " lines in gold)
// and the objective tracker under the text: one framed tile per objective with its progress. Game thread
// only.

#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "game/combat/QuestInterfaces.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <vector>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

// One rectangle of the drawn axe, in icon units from the tile centre, with its palette index.
struct AxeIconPart {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int32_t palette = 0;
};
inline constexpr AxeIconPart kAxeIconShape[3] = {
    {-2.0f, -16.0f, 4.0f, 32.0f, 2}, // handle
    {2.0f, -12.0f, 12.0f, 20.0f, 12}, // head
    {14.0f, -8.0f, 4.0f, 12.0f, 13},  // edge
};

// The colour of a resource icon palette index; darkened entries are x 0.62, unknown ones ivory.
core::Vec3 resourceIconPaletteColour(int32_t index);

// The centre x of objective tile i of n at scale c: centreX - (n - 1) x 50 c + i x 100 c.
float missionObjectiveTileX(float centreX, size_t count, size_t index, float scale);

void drawMissionObjectiveTracker(UITextSystem& layer, IconSpriteSet& icons, float centreX, float centreY, float scale,
                                 uint32_t screenWidth, uint32_t screenHeight,
                                 const std::vector<quoravel::quests::QuestObjective>& objectives);

// Draws the presenter at activeQuestIndex; with no such presenter the open flag is cleared and nothing is
// drawn.
void drawMissionModal(UITextSystem& layer, IconSpriteSet& icons, quoravel::GameplayState& state, uint32_t screenWidth,
                      uint32_t screenHeight, const platform::InputState& input,
                      const quoravel::quests::QuestPresentationSystem& presentation);

} // namespace vendrel::systems::hud
