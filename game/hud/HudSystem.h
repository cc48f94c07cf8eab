#pragma once

// The gameplay HUD, drawn in immediate mode once per playing frame: every layer and icon batch is
// emptied, every panel, overlay and modal is drawn again from the gameplay state in one fixed order,
// and the frame ends by uploading all layers. Also owns the 'g' and 'c' shortcuts, the order of the
// three modal tiers, the minimap's map image, the travel overlay and the developer panels with the keys
// that open them. Game thread only.

#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/renderer/ColorGrade.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Device.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/devtools/CameraTuningPanel.h"
#include "game/devtools/CharacterDebugStudio.h"
#include "game/devtools/DeveloperPanelKeys.h"
#include "game/devtools/EnvTuningPanel.h"
#include "game/devtools/ParticleGlowTuningPanel.h"
#include "game/devtools/ShadowDebugPanel.h"
#include "game/devtools/WingsTuningPanel.h"
#include "game/hud/ChatPanel.h"
#include "game/hud/HudFrameLayout.h"
#include "game/hud/HudTextBatchSet.h"
#include "game/hud/ModalFrames.h"
#include "game/i18n/I18n.h"
#include "game/state/EnvironmentState.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>

namespace vendrel::quoravel::combat {
class SkillRegistry;
}
namespace vendrel::quoravel::quests {
struct QuestPresentationSystem;
}

namespace vendrel::systems {

class HudSystem {
public:
    hud::HudTextBatchSet batchSet;
    uint8_t guildKeyLatch = 0;
    uint8_t cashShopKeyLatch = 0;
    uint8_t colorGradePanelOpen = 0;
    int32_t colorGradeActiveSlider = -1;
    hud::DraggablePanelFrame colorGradePanelFrame{-1.0f, -1.0f}; // x below 0 until first placed
    renderer::ColorGradeParams colorGradeParams{
        renderer::kDefaultColorGradeShadowTintAndStrength, renderer::kDefaultColorGradeHighlightTintAndStrength,
        renderer::kDefaultColorGradeSaturationContrastExposureVignette, renderer::kDefaultColorGradeExtraConfig};
    hud::EnvTuningPanel envTuningPanel;
    hud::ShadowDebugPanel shadowDebugPanel;
    hud::CharacterDebugStudioModal characterDebugStudio;
    hud::WingsTuningPanel wingsTuningPanel;
    hud::ParticleGlowTuningPanel particleGlowTuningPanel;
    hud::CameraTuningPanel cameraTuningPanel;
    const quoravel::combat::SkillRegistry* skillRegistry = nullptr; // set when the systems start

    // A zero width or height skips the whole frame, leaving the previous uploads in place.
    void update(ecs::Registry& registry, rhi::Device* device, uint32_t screenWidth, uint32_t screenHeight,
                const quoravel::EnvironmentState& environmentState, EnvironmentSystem& environmentSystem,
                quoravel::GameplayState& gameplayState, uint32_t playerEntity, uint32_t cameraEntity,
                const platform::InputState& input, platform::Window* window, renderer::ForwardRenderer& renderer,
                const quoravel::quests::QuestPresentationSystem& questPresentation, float elapsedSeconds);

private:
    void clearFrame(quoravel::GameplayState& state);
    void applyKeyShortcuts(quoravel::GameplayState& state, const platform::InputState& input);
    void applyDeveloperPanelKeys(quoravel::GameplayState& state, const platform::InputState& input);
    // Opens one developer panel, wherever its open flag lives.
    void openDeveloperPanel(hud::DeveloperPanel panel, quoravel::GameplayState& state);
    void drawEnvironmentPanel(const quoravel::EnvironmentState& environment, quoravel::GameplayState& state,
                              uint32_t w, uint32_t h);
    void drawChatPanel(quoravel::GameplayState& state, const platform::InputState& input, platform::Window* window,
                       float elapsedSeconds, uint32_t w, uint32_t h);
    bool bindMinimapTexture(ecs::Registry& registry, renderer::ForwardRenderer& renderer);
    void drawProgressOverlays(quoravel::GameplayState& state, uint32_t w, uint32_t h);
    void drawTravelOverlay(const quoravel::GameplayState& state, uint32_t w, uint32_t h);
    void drawDragGhost(quoravel::GameplayState& state, const platform::InputState& input, uint32_t w, uint32_t h);

};

} // namespace vendrel::systems
