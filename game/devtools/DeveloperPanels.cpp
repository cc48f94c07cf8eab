/*
 * Connects the developer panels to the HUD's three draw passes. drawDebugInfo reads the
 * Ctrl+letter presses first and flips open flags, then draws the info panel, so a panel opened by
 * this frame's key press is already open when drawPanels runs. drawPanels updates the wings, glow,
 * environment, shadow and studio panels, and drawLatePanels updates the camera panel. Some open
 * flags live in GameplayState as 0/1 bytes and others as bools on the panel objects, and the
 * shared state is refreshed from the panel objects so other systems can read it.
 */
#include "game/devtools/DeveloperPanels.h"

#include "game/devtools/DebugInfoPanel.h"
#include "game/state/GameplayState.h"

namespace vendrel::systems::hud {

bool directorRunUnderWay(const quoravel::GameplayState& state)
{
    // Either flag alone is enough: a hidden HUD or offline mode both count as a director run.
    return state.hudHidden != 0 || state.offlineMode != 0;
}

void DeveloperPanels::toggle(DeveloperPanel panel, quoravel::GameplayState& state, uint8_t* colorGradePanelOpen)
{
    switch (panel) {
    case DeveloperPanel::DebugInfo:
        // Flags kept in GameplayState are uint8_t, so they are flipped between 0 and 1 instead of
        // with !.
        state.debugInfoOpen = state.debugInfoOpen ? 0 : 1;
        break;
    case DeveloperPanel::Environment:
        environment.panel.open = !environment.panel.open;
        break;
    case DeveloperPanel::Shadow:
        shadow.open = !shadow.open;
        break;
    case DeveloperPanel::Wings:
        state.wingsPanelOpen = state.wingsPanelOpen ? 0 : 1;
        break;
    case DeveloperPanel::ParticleGlow:
        state.glowPanelOpen = state.glowPanelOpen ? 0 : 1;
        break;
    case DeveloperPanel::CameraTuning:
        camera.open = !camera.open;
        break;
    case DeveloperPanel::CharacterStudio:
        state.characterDebugStudioOpen = state.characterDebugStudioOpen ? 0 : 1;
        break;
    case DeveloperPanel::ColorGrade:
        // The colour-grade flag belongs to the HUD; with no HUD flag the key does nothing.
        if (colorGradePanelOpen != nullptr) {
            *colorGradePanelOpen = *colorGradePanelOpen ? 0 : 1;
        }
        break;
    }
}

void DeveloperPanels::drawDebugInfo(const DeveloperPanelFrame& f)
{
    quoravel::GameplayState& state = f.state;
    // A focused chat box counts as text input, so typing a letter with Ctrl held in chat opens no
    // panel.
    const uint32_t toggles = developerPanelToggles(f.input, state.chatInputFocused != 0, directorRunUnderWay(state));
    for (size_t i = 0; i < kDeveloperPanelKeyCount; ++i) {
        if (toggles & (1u << i)) {
            toggle(kDeveloperPanelKeys[i].panel, state, f.colorGradePanelOpen);
        }
    }

    drawDebugInfoPanel(f.layer, f.registry, f.playerEntity, f.cameraEntity, state, f.input, f.window, f.screenWidth,
                       f.screenHeight);
}

void DeveloperPanels::drawPanels(const DeveloperPanelFrame& f)
{
    quoravel::GameplayState& state = f.state;
    wings.update(f.layer, state, f.input, f.window, f.screenWidth, f.screenHeight);
    glow.update(f.layer, state, f.input, f.window, f.screenWidth, f.screenHeight);
    environment.update(f.layer, state, f.input, f.window, f.renderer, f.environment, f.registry, f.screenWidth,
                       f.screenHeight);
    // Mirrored after update, so a close made inside update (for example by its close button)
    // reaches state in the same frame.
    state.environmentTuningOpen = environment.panel.open ? 1 : 0;
    shadow.update(f.layer, state, f.input, f.window, f.renderer, f.screenWidth, f.screenHeight);
    // Mirrored after update for the same reason as the environment flag.
    state.shadowPanelOpen = shadow.open ? 1 : 0;
    studio.update(f.layer, f.registry, state, f.input, f.window, f.skills, f.screenWidth, f.screenHeight);
}

void DeveloperPanels::drawLatePanels(const DeveloperPanelFrame& f)
{
    // Written before camera.update, so a close made inside the update reaches
    // state.cameraTuningPanelOpen only on the next frame.
    f.state.cameraTuningPanelOpen = camera.open ? 1 : 0;
    camera.update(f.layer, f.state, f.input, f.window, CameraTuningSceneRefs{f.registry, f.cameraEntity, f.playerEntity},
                  f.screenWidth, f.screenHeight);
}

} // namespace vendrel::systems::hud
