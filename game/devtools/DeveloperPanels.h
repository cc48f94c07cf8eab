#pragma once

// The game's developer panels as the HUD sees them: the panel objects, the Ctrl+letter keys that
// open them, and the order in which they are drawn. Registered with the HUD when the systems start.

#include "game/hud/DeveloperPanelHost.h"
#include "game/devtools/CameraTuningPanel.h"
#include "game/devtools/CharacterDebugStudio.h"
#include "game/devtools/EnvTuningPanel.h"
#include "game/devtools/DeveloperPanelKeys.h"
#include "game/devtools/ParticleGlowTuningPanel.h"
#include "game/devtools/ShadowDebugPanel.h"
#include "game/devtools/WingsTuningPanel.h"

namespace vendrel::systems::hud {

class DeveloperPanels final : public DeveloperPanelHost {
public:
    EnvTuningPanel environment;
    ShadowDebugPanel shadow;
    WingsTuningPanel wings;
    ParticleGlowTuningPanel glow;
    CameraTuningPanel camera;
    CharacterDebugStudioModal studio;

    void drawDebugInfo(const DeveloperPanelFrame& frame) override;
    void drawPanels(const DeveloperPanelFrame& frame) override;
    void drawLatePanels(const DeveloperPanelFrame& frame) override;
    // Flips the open flag of one panel; the colour-grade flag is the HUD's, null when there is none.
    void toggle(DeveloperPanel panel, quoravel::GameplayState& state, uint8_t* colorGradePanelOpen);
};

// A director run drives the game with its own input and hides the HUD; an offline game is only ever
// a director run.
bool directorRunUnderWay(const quoravel::GameplayState& state);

} // namespace vendrel::systems::hud
