/*
 * Keeps the audio, the renderer and the inventory texts in step with the player's settings, once
 * per frame. Each function compares the live settings in GameplayState, or the current UI
 * language, with a copy kept in GameShellState and acts only on a difference. Renderer switches
 * are pushed on the first call and on each change. The settings file is written when the record
 * differs from the last saved one. Inventory texts are rebuilt on the first call and after each
 * language change. copyLanguageIntoSettings must run before saveSettingsWhenChanged for a HUD
 * language switch to be saved in the same frame.
 */
#include "game/shell/FrameSettings.h"

#include "engine/audio/MusicPlayer.h"
#include "engine/renderer/ForwardRenderer.h"
#include "game/inventory/EquipmentLootItem.h"
#include "game/inventory/ResourceInvLabel.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

namespace {

constexpr i18n::StringKey kResourceSubtitleKey{294};

void relabelItem(systems::hud::MockMmoItem& item)
{
    // Slots with no name are left as they are.
    if (item.name.empty()) {
        return;
    }
    if (item.fromEquipmentLoot) {
        // Rebuilds the whole item from its source loot, so every text it carries comes out in the
        // current language.
        item = systems::hud::buildBagItemFromEquipmentLoot(item.sourceLoot);
    } else if (item.resourceKind != 0) {
        item.name = systems::hud::resourceInvLabelKey(static_cast<shared::ResourceKind>(item.resourceKind));
        item.typeLabel = i18n::get(kResourceSubtitleKey);
    }
}

} // namespace

void copyLanguageIntoSettings(GameplayState& state)
{
    state.settings.language = i18n::getLanguage();
}

void applyMusicVolume(const GameplayState& state, audio::MusicPlayer& player)
{
    const float target = state.settings.musicEnabled ? state.settings.musicVolume : 0.0f;
    // Exact comparison, so the player is told only when the target differs; muting sets 0 once.
    if (player.volume() != target) {
        player.setVolume(target);
    }
}

void applyRendererSwitches(const GameplayState& state, GameShellState& shell, renderer::ForwardRenderer* renderer)
{
    if (renderer == nullptr) {
        return;
    }
    const uint8_t shadows = state.settings.shadowsEnabled ? 1 : 0;
    // The applied flag forces the first push, even when the wanted value equals the initial
    // appliedShadows of 0.
    if (!shell.shadowsApplied || shadows != shell.appliedShadows) {
        renderer->shadow.castingEnabled = shadows != 0;
        shell.appliedShadows = shadows;
        shell.shadowsApplied = 1;
    }
    const uint8_t bloom = state.settings.bloomEnabled ? 1 : 0;
    if (!shell.bloomApplied || bloom != shell.appliedBloom) {
        renderer->bloomEnabled = bloom != 0;
        shell.appliedBloom = bloom;
        shell.bloomApplied = 1;
    }
}

bool settingsSliderHeld(const GameplayState& state)
{
    return state.settingsModalOpen != 0 && state.heldSettingsSlider != 0;
}

bool saveSettingsWhenChanged(const GameplayState& state, GameShellState& shell, const std::string& path)
{
    // Uses the defaulted memberwise comparison, so a float change of any size triggers a write.
    if (state.settings == shell.lastSavedSettings) {
        return false;
    }
    const bool written = settings::writeGameSettingsFile(state.settings, path);
    // Taken as saved either way: a folder that cannot be written is not tried again every frame.
    shell.lastSavedSettings = state.settings;
    return written;
}

bool relabelInventoryAfterLanguageChange(GameplayState& state, GameShellState& shell)
{
    const auto language = static_cast<int32_t>(i18n::getLanguage());
    // relabelDone makes the first call run even when the language equals the initial
    // relabelledLanguage of 0.
    if (shell.relabelDone && language == shell.relabelledLanguage) {
        return false;
    }
    for (auto& item : state.bagItems) {
        relabelItem(item);
    }
    for (auto& item : state.equipmentSlots) {
        relabelItem(item);
    }
    for (auto& item : state.equipmentSlotsExtra) {
        relabelItem(item);
    }
    // The item being dragged is in neither the bag nor the slot lists, so it gets its own pass.
    relabelItem(state.draggedItem);
    shell.relabelledLanguage = language;
    shell.relabelDone = 1;
    return true;
}

} // namespace vendrel::quoravel
