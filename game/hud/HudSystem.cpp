/*
 * Runs the HUD once per frame. update clears every batch, applies the shortcut keys, then draws
 * the world overlays, fixed panels, developer panels, progress overlays, banners and modals in a
 * fixed order into the batch set's layers. It finishes with batchSet.endFrame on each path that
 * gets past the size check. Results the rest of the game reads are written back into
 * GameplayState: panel flags, uiButtons and pointerOverUi. Key latches, the colour grade values
 * and the tuning panel objects live in HudSystem and carry over between frames.
 */
#include "game/hud/HudSystem.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UiTextLayout.h"
#include "game/hud/BottomHudBar.h"
#include "game/hud/CharacterStatusPanel.h"
#include "game/hud/ChatPanel.h"
#include "engine/systems/hud/ChartScaleBandFrame.h"
#include "game/hud/ColorGradePanel.h"
#include "game/devtools/DebugInfoPanel.h"
#include "game/hud/GatherAndGoalChip.h"
#include "game/hud/GuidanceBannerOverlay.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/hud/CharacterSheetPanel.h"
#include "game/hud/Minimap.h"
#include "game/hud/MissionModal.h"
#include "game/hud/PlayerInteractionPanels.h"
#include "game/hud/ProgressNoticeOverlays.h"
#include "game/hud/RightMenuModals.h"
#include "game/hud/SectElderPanel.h"
#include "game/hud/StorageChestModal.h"
#include "game/hud/WorldMapPanel.h"
#include "game/hud/WorldSpaceOverlays.h"
#include "game/world/TownThemes.h"

#include <algorithm>

namespace vendrel::systems {

namespace hud {

namespace {

using quoravel::i18n::StringKey;

constexpr float kEnvironmentTextSize = 16.0f;
constexpr float kChatWidth = 304.0f;
constexpr float kChatHeight = 176.0f;
constexpr float kChatMessagesHeight = 132.0f;
constexpr float kChatTabHeight = 17.6f;
constexpr float kChatTabTextSize = 12.4f;
constexpr float kChatTabPadding = 12.8f;
constexpr float kDragGhostSize = 48.0f;
constexpr float kDragGhostIconSize = 38.4f;
constexpr StringKey kWeatherPrefixKey{17};
constexpr StringKey kTimePrefixKey{18};
constexpr StringKey kTravelCaptionKey{121};
// The travel bar fills over 3 s of state.travelSeconds and then stays full.
constexpr float kTravelOverlaySeconds = 3.0f;

// A director run drives the game with its own input and hides the HUD; an offline game is only ever
// a director run.
bool directorRunUnderWay(const quoravel::GameplayState& state)
{
    return state.hudHidden != 0 || state.offlineMode != 0;
}

} // namespace

} // namespace hud

using namespace hud;

void HudSystem::clearFrame(quoravel::GameplayState& state)
{
    HudTextBatchSet& set = batchSet;
    // Every layer is emptied here because draws only append vertices; a layer left out of this
    // list would keep the previous frames' quads.
    for (UITextSystem* layer : {&set.worldTextLayer, &set.hudLayer, &set.minimapLayer, &set.hotbarBadgeLayer,
                                &set.modalLayer, &set.bagTierLayer, &set.shopTierLayer, &set.topLayer,
                                &set.worldMapLayer, &set.characterTierLayer}) {
        layer->vertices.clear();
    }
    for (IconSpriteSet* icons : {&set.hudIcons, &set.modalIcons, &set.topIcons, &set.bagTierIcons,
                                 &set.shopTierIcons, &set.characterTierIcons}) {
        for (auto& entry : icons->batches) {
            entry.second.vertices.clear();
        }
        icons->itemAtlasBatch.vertices.clear();
    }
    // Panels push their hit rectangles again each frame, so the list only ever describes the
    // current frame.
    state.uiButtons.clear();
}

void HudSystem::applyKeyShortcuts(quoravel::GameplayState& state, const platform::InputState& input)
{
    // Letters typed into a text field never reach the snapshot's keys, so the keys alone decide.
    const bool guildKey = input.keys[static_cast<unsigned char>('g')] != 0;
    // The latch makes a toggle happen only on the frame the key goes down: holding 'g' for many
    // frames toggles once, and releasing it rearms the key.
    if (guildKey && guildKeyLatch == 0) {
        state.sectElderPanelOpen = state.sectElderPanelOpen ? 0 : 1;
    }
    guildKeyLatch = guildKey ? 1 : 0;
    const bool shopKey = input.keys[static_cast<unsigned char>('c')] != 0;
    if (shopKey && cashShopKeyLatch == 0) {
        state.merchantShopOpen = state.merchantShopOpen ? 0 : 1;
    }
    cashShopKeyLatch = shopKey ? 1 : 0;
}

// A key only opens its panel; the panel's close button is what closes it.
void HudSystem::openDeveloperPanel(DeveloperPanel panel, quoravel::GameplayState& state)
{
    switch (panel) {
    case DeveloperPanel::DebugInfo:
        state.debugInfoOpen = 1;
        break;
    case DeveloperPanel::Environment:
        envTuningPanel.panel.open = true;
        break;
    case DeveloperPanel::Shadow:
        shadowDebugPanel.open = true;
        break;
    case DeveloperPanel::Wings:
        state.wingsPanelOpen = 1;
        break;
    case DeveloperPanel::ParticleGlow:
        state.glowPanelOpen = 1;
        break;
    case DeveloperPanel::CameraTuning:
        cameraTuningPanel.open = true;
        break;
    case DeveloperPanel::CharacterStudio:
        state.characterDebugStudioOpen = 1;
        break;
    case DeveloperPanel::ColorGrade:
        colorGradePanelOpen = 1; // only the panel's own close button closes it
        break;
    }
}

void HudSystem::applyDeveloperPanelKeys(quoravel::GameplayState& state, const platform::InputState& input)
{
    const uint32_t pressed =
        developerPanelKeysPressed(input, state.chatInputFocused != 0, directorRunUnderWay(state));
    // Bit i of the mask stands for kDeveloperPanelKeys[i]. Several bits can be set in one frame,
    // and each one opens its panel.
    for (size_t i = 0; i < kDeveloperPanelKeyCount; ++i) {
        if (pressed & (1u << i)) {
            openDeveloperPanel(kDeveloperPanelKeys[i].panel, state);
        }
    }
}

void HudSystem::drawEnvironmentPanel(const quoravel::EnvironmentState& environment, quoravel::GameplayState& state,
                                     uint32_t w, uint32_t h)
{
    UITextSystem& layer = batchSet.hudLayer;
    layer.drawRect(15.0f, 75.4f, 176.0f, 60.0f, kChartCardBodyPigment, w, h, 1.0f, true, 0.0f);
    drawChartScaleBandFrame(layer, ChartFrameRect{11.0f, 71.4f, 184.0f, 68.0f}, 0.8f, w, h, 1.0f);
    static std::string scratch; // kept across frames: a warm frame allocates nothing
    scratch.assign(quoravel::i18n::get(kWeatherPrefixKey));
    scratch.append(quoravel::i18n::get(weatherLabelKey(environment.weatherIntensity)));
    // Each line is a prefix key followed by the matching word, and the two lines are drawn 24 px
    // apart.
    layer.drawText(scratch, 27.0f, 99.4f, kEnvironmentTextSize, kEnvironmentPanelTextColor, w, h, 1.0f);
    scratch.assign(quoravel::i18n::get(kTimePrefixKey));
    scratch.append(quoravel::i18n::get(timeOfDayLabelKey(environment.timeOfDay)));
    layer.drawText(scratch, 27.0f, 123.4f, kEnvironmentTextSize, kEnvironmentPanelTextColor, w, h, 1.0f);
    // The card's rectangle joins uiButtons like the other panels' hit areas.
    state.uiButtons.push_back({15.0f, 75.4f, 176.0f, 60.0f, 0});
}

void HudSystem::drawChatPanel(quoravel::GameplayState& state, const platform::InputState& input,
                              platform::Window* window, float elapsedSeconds, uint32_t w, uint32_t h)
{
    UITextSystem& layer = batchSet.hudLayer;
    const float top = chatPanelTop(h);
    // A click is the rising edge against previousMouseLeftDown, so a held button does not keep
    // re-selecting tabs.
    const bool click = input.mouseLeftDown && state.previousMouseLeftDown == 0;
    layer.drawRect(8.0f, top, kChatWidth, kChatHeight, kChatBackgroundColor, w, h, 0.7f, false, 4.0f);
    layer.drawRect(8.0f, top, kChatWidth, kChatHeight, kChartGoldLeaf, w, h, 0.5f, false, 4.0f);
    drawChatMessages(layer, state, 8.0f, top, kChatWidth, kChatMessagesHeight, w, h);

    const float rowY = top + kChatMessagesHeight;
    layer.drawRect(8.0f, rowY, kChatWidth, kChatTabHeight, kChatTabRowColor, w, h, 0.6f, false, 6.0f);
    float x = 8.0f;
    for (const ChatTabDefinition& tab : chatTabDefinitions()) {
        const char* label = quoravel::i18n::get(tab.label);
        // Tabs are laid out left to right with no gap: each is 12.8 px of padding plus its label's
        // width, and x advances by that width.
        const float width = kChatTabPadding + measureUiTextWidth(layer.atlas, label, kChatTabTextSize);
        const bool active = tab.channel == state.activeChatTab;
        if (active) {
            layer.drawRect(x, rowY, width, kChatTabHeight, core::Vec3{1.0f, 1.0f, 1.0f}, w, h, 0.05f, false, 6.0f);
        }
        layer.drawText(label, x + 6.4f, rowY + 11.968f, kChatTabTextSize,
                       active ? kChatTabActiveColor : kChatTabIdleColor, w, h, 1.0f);
        const bool over = input.mouseX >= x && input.mouseX <= x + width && input.mouseY >= rowY &&
                          input.mouseY <= rowY + kChatTabHeight;
        // A click on a tab switches the channel and marks the pointer as over the UI for this
        // frame.
        if (click && over) {
            state.pointerOverUi = 1;
            state.activeChatTab = tab.channel;
        }
        state.uiButtons.push_back({x, rowY, width, kChatTabHeight, 0});
        x += width;
    }
    // The input row starts at top + 149.6, which is exactly below the tab row (132 + 17.6).
    drawChatInputRow(layer, state, input, window, 8.0f, top + 149.6f, kChatWidth, click, elapsedSeconds, w, h);
    // The whole panel's rectangle is pushed after its tabs.
    state.uiButtons.push_back({8.0f, top, kChatWidth, kChatHeight, 0});
}

bool HudSystem::bindMinimapTexture(ecs::Registry& registry, renderer::ForwardRenderer& renderer)
{
    const quoravel::TownTheme& theme = quoravel::config::g_activeTownTheme;
    // The capture region is set on every call from the active town theme, including the calls made
    // before the first capture.
    renderer.setTopDownMapCaptureRegion(minimapCaptureRegion(theme.halfExtentX, theme.halfExtentZ));
    // There is no minimap texture until the renderer has captured once.
    if (!renderer.topDownMapCaptured) {
        return false;
    }
    const std::shared_ptr<rhi::Texture>& texture = renderer.topDownMapTexture;
    // The material update runs only when the renderer hands out a different texture pointer;
    // boundMinimapTexture remembers the last one handled.
    if (texture && texture != batchSet.boundMinimapTexture) {
        const ecs::Entity entity = batchSet.minimapLayer.batchEntity;
        // The batch entity may not exist yet or may have lost its mesh, and then the material is
        // left untouched.
        if (entity != 0 && registry.isAlive(entity) && registry.hasComponent<ecs::MeshRenderer>(entity)) {
            ecs::MeshRenderer& mesh = registry.getComponent<ecs::MeshRenderer>(entity);
            if (mesh.material) {
                mesh.material->setTexture("roughness", texture);
            }
        }
        batchSet.boundMinimapTexture = texture;
    }
    return texture != nullptr;
}

void HudSystem::drawProgressOverlays(quoravel::GameplayState& state, uint32_t w, uint32_t h)
{
    UITextSystem& layer = batchSet.hudLayer;
    // At most one of these overlays draws: crafting wins over gathering, which wins over the craft
    // result. Gathering also needs a target entity.
    if (state.craftInProgress) {
        drawCraftingProgressBar(layer, state, w, h);
    } else if (state.gathering && state.targetEntity != 0) {
        drawGatherProgressBar(layer, state, w, h);
    } else if (state.craftResultShown) {
        drawCraftingSuccessOverlay(layer, state, w, h);
    }
}

void HudSystem::drawTravelOverlay(const quoravel::GameplayState& state, uint32_t w, uint32_t h)
{
    // The bar shows the travel's own clock, not the eased progress that paces the town swap.
    const float progress = std::clamp(state.travelSeconds / kTravelOverlaySeconds, 0.0f, 1.0f);
    drawFullscreenOrnateTransitionOverlay(batchSet.hudLayer, progress, quoravel::i18n::get(kTravelCaptionKey), w, h);
}

void HudSystem::drawDragGhost(quoravel::GameplayState& state, const platform::InputState& input, uint32_t w,
                              uint32_t h)
{
    if (!state.dragActive) {
        return;
    }
    // A 48 px dark box is centred on the pointer, with the 38.4 px icon drawn over it when the
    // item has one.
    const float half = kDragGhostSize / 2.0f;
    batchSet.topLayer.drawRect(input.mouseX - half, input.mouseY - half, kDragGhostSize, kDragGhostSize,
                               core::Vec3{0.0f, 0.0f, 0.0f}, w, h, 0.5f, false, 6.0f);
    if (!state.draggedItem.iconName.empty()) {
        batchSet.topIcons.drawIcon(state.draggedItem.iconName, input.mouseX, input.mouseY, kDragGhostIconSize, w, h,
                                   false, 1.0f);
    }
    // The drop itself was handled by the panel under the pointer earlier in the frame.
    if (!input.mouseLeftDown) {
        // On the first frame the button is up, the drag ends: the source area is reset to 0 and
        // the slot to -1.
        state.dragActive = 0;
        state.dragSourceArea = 0;
        state.dragSourceSlot = -1;
    }
}

void HudSystem::update(ecs::Registry& registry, rhi::Device* device, uint32_t screenWidth, uint32_t screenHeight,
                       const quoravel::EnvironmentState& environmentState, EnvironmentSystem& environmentSystem,
                       quoravel::GameplayState& state, uint32_t playerEntity, uint32_t cameraEntity,
                       const platform::InputState& input, platform::Window* window,
                       renderer::ForwardRenderer& renderer,
                       const quoravel::quests::QuestPresentationSystem& questPresentation, float elapsedSeconds)
{
    // The character sheet asks for its model preview again while it is open.
    renderer.uiModelPreviewRequest.enabled = false;
    renderer.uiModelPreviewRequest.extraEntities.clear();
    // Every received line lands in the log; only the newest are kept, whether or not the HUD draws.
    trimChatLog(state);
    const uint32_t w = screenWidth;
    const uint32_t h = screenHeight;
    // A zero-sized screen returns before the batches are cleared and before endFrame.
    if (w == 0 || h == 0) {
        return;
    }
    clearFrame(state);
    // With the HUD hidden, the batches were already cleared, so endFrame submits an empty frame.
    if (state.hudHidden) {
        batchSet.endFrame(registry, device);
        return;
    }
    // The guild and shop toggles run before the travel check, so they still apply while
    // travelling.
    applyKeyShortcuts(state, input);
    // During travel only the bar and the drag ghost are drawn, which still lets a release end a
    // drag.
    if (state.travelActive) {
        drawTravelOverlay(state, w, h);
        drawDragGhost(state, input, w, h);
        batchSet.endFrame(registry, device);
        return;
    }

    // characterDebugStudioShown is copied from characterDebugStudioOpen near the end of update, so
    // these overlays use the value from the previous frame.
    drawHudWorldSpaceOverlays(registry, batchSet.worldTextLayer, batchSet.hudLayer, state, playerEntity,
                              cameraEntity, input, window, state.characterDebugStudioShown != 0, w, h);
    drawEnvironmentPanel(environmentState, state, w, h);
    drawCharacterStatusPanel(batchSet.hudLayer, state, w, h);
    drawChatPanel(state, input, window, elapsedSeconds, w, h);
    drawBottomHudBar(batchSet.hudLayer, registry, playerEntity, state, w, h, input, batchSet.hudIcons,
                     batchSet.hotbarBadgeLayer);
    // hasMap stays false until the renderer has captured its top-down map, and drawMinimap is told
    // so.
    const bool hasMap = bindMinimapTexture(registry, renderer);
    drawMinimap(batchSet.hudLayer, batchSet.minimapLayer, hasMap, registry, state, playerEntity, cameraEntity, input, w,
                h);
    // The panel keys come first, so a key that opens a panel shows it in the same frame.
    applyDeveloperPanelKeys(state, input);
    if (state.debugInfoOpen) {
        drawDebugInfoPanel(batchSet.hudLayer, registry, playerEntity, cameraEntity, state, input, window, w, h);
    }
    if (colorGradePanelOpen) {
        drawColorGradePanel(batchSet.hudLayer,
                            ColorGradePanelState{colorGradePanelOpen, colorGradeActiveSlider, colorGradePanelFrame,
                                                 colorGradeParams},
                            state, input, window, renderer, w, h);
    } else {
        colorGradeActiveSlider = -1;
    }
    wingsTuningPanel.update(batchSet.hudLayer, state, input, window, w, h);
    particleGlowTuningPanel.update(batchSet.hudLayer, state, input, window, w, h);
    envTuningPanel.update(batchSet.hudLayer, state, input, window, renderer, environmentSystem, registry, w, h);
    shadowDebugPanel.update(batchSet.hudLayer, state, input, window, renderer, w, h);
    characterDebugStudio.update(batchSet.hudLayer, registry, state, input, window, skillRegistry, w, h);
    // The panel objects' open flags are copied into the state only after every panel has updated,
    // so the rest of the game reads this frame's values.
    state.environmentTuningOpen = envTuningPanel.panel.open ? 1 : 0;
    state.cameraTuningPanelOpen = cameraTuningPanel.open ? 1 : 0;
    state.shadowPanelOpen = shadowDebugPanel.open ? 1 : 0;
    state.colorGradePanelOpen = colorGradePanelOpen;
    state.characterDebugStudioShown = state.characterDebugStudioOpen;
    drawProgressOverlays(state, w, h);
    drawCollectionNotificationOverlay(batchSet.hudLayer, batchSet.hudIcons, state, w, h);
    drawGuidanceGoalChip(batchSet.hudLayer, state, w, h, 0.0f, -1.0f);
    // Unlike the goal chip, which goes on the HUD layer, the banner is drawn on the top layer.
    drawGuidanceBannerOverlay(batchSet.topLayer, state, w, h);
    if (state.missionPanelOpen) {
        drawMissionModal(batchSet.modalLayer, batchSet.modalIcons, state, w, h, input, questPresentation);
    }
    if (state.storageChestOpen) {
        drawStorageChestModal(batchSet.modalLayer, batchSet.modalIcons, batchSet.topLayer, batchSet.topIcons, state,
                              input, w, h);
    }
    // The bag, shop and character tiers are ordered by state.modalOrder before the right-menu
    // modals draw into them, and the character tier's layer order also goes to the model preview.
    const HudModalTiers modalTiers = sortHudTierLayers(batchSet, registry, state.modalOrder);
    drawRightMenuModals(batchSet.modalLayer, state, w, h, input, batchSet.modalIcons, batchSet.topLayer,
                        batchSet.topIcons, batchSet.bagTierLayer, batchSet.bagTierIcons, modalTiers.bag,
                        batchSet.shopTierLayer, batchSet.shopTierIcons, modalTiers.shop,
                        batchSet.characterTierLayer, batchSet.characterTierIcons);
    submitCharacterSheetModelPreview(renderer, registry, state, playerEntity,
                                     static_cast<int32_t>(modalTiers.character.layerOrder), w, h);
    if (state.sectElderPanelOpen) {
        drawGuildPanel(batchSet.modalLayer, state, w, h, input, batchSet.modalIcons);
    }
    drawPlayerInteractionPanels(batchSet.modalLayer, batchSet.modalIcons, state, w, h, input, window);
    if (state.worldMapOpen) {
        drawWorldMapPanel(batchSet.worldMapLayer, batchSet.worldMapLayer, state, input, elapsedSeconds, w, h);
    }
    cameraTuningPanel.update(batchSet.hudLayer, state, input, window,
                             CameraTuningSceneRefs{&registry, cameraEntity, playerEntity}, w, h);
    // A travel that began during this frame covers the panels already drawn.
    if (state.travelActive) {
        // A travel that began this frame draws its bar over the panels already drawn.
        drawTravelOverlay(state, w, h);
    }
    // The drag ghost comes last, after every panel has had the chance to handle the drop.
    drawDragGhost(state, input, w, h);
    // endFrame runs once on each path that gets past the size check: hidden HUD, travel, or the
    // full frame.
    batchSet.endFrame(registry, device);
}

} // namespace vendrel::systems
