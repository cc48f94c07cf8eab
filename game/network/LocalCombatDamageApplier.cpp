#include "game/network/LocalCombatDamageApplier.h"

#include "game/i18n/I18n.h"
#include "game/network/GameMessages.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vendrel::quoravel::network {
namespace {

constexpr int32_t kFallenTextKey = 285;
constexpr float kRespawnSeconds = 5.0f;

// What every floating damage number carries.
constexpr float kDamageTextLife = 2.0f;
constexpr float kDamageTextSize = 24.0f;
constexpr float kDamageTextRiseSpeed = 1.0f;
constexpr float kDamageTextMaxRise = 1000.0f;

} // namespace

void LocalCombatDamageApplier::applyDamageWithFloatingText(float& pool, float damage, const core::Vec3& position,
                                                          int line, const core::Vec3& colour,
                                                          GameplayState& state) {
    pool = std::max(pool - damage, 0.0f);
    FloatingText text;
    text.position = core::Vec3{position.x, position.y + 2.0f + 0.4f * float(line), position.z};
    // Whole numbers only; a damage past the int range (already refused by the caller) cannot reach here.
    char digits[32];
    std::snprintf(digits, sizeof(digits), "-%lld", static_cast<long long>(std::min(damage, 1.0e15f)));
    text.text = digits;
    text.life = kDamageTextLife;
    text.color = colour;
    text.size = kDamageTextSize;
    text.riseSpeed = kDamageTextRiseSpeed;
    text.maxRise = kDamageTextMaxRise;
    state.floatingTexts.push_back(std::move(text));
}

void LocalCombatDamageApplier::triggerDeathIfDefeated(GameplayState& state) {
    if (state.playerDead || state.hp > 0.0f) {
        return;
    }
    state.playerDead = 1;
    sfx::requestCue(sfx::SfxCue::PlayerDie);
    state.respawnSeconds = kRespawnSeconds;
    // The System channel hides its sender, so the fallen player's name leads the text itself.
    const std::string text = state.playerName + " " + i18n::get(i18n::StringKey{kFallenTextKey});
    appendChatMessage(state, ChatMessage{kSystemChatChannel, state.playerName, text});
    state.pendingChatMessages.push_back(PendingChatMessage{kSystemChatChannel, text});
}

} // namespace vendrel::quoravel::network
