/*
 * Handles three account messages by writing straight into the gameplay state and the trackers it
 * holds by reference. A session kick marks the connection and tells the player. A level sync
 * replaces level and experience after range checks. A save-state sync is passed whole to
 * applyCharacterSaveStateSync.
 */
#include "game/network/InboundAccountSessionPacketHandler.h"

#include "engine/core/Logger.h"
#include "game/i18n/I18n.h"
#include "game/network/CharacterSaveStateSync.h"
#include "game/network/GameMessages.h"
#include "game/network/PacketBytes.h"
#include "game/network/PacketCatalogue.h"
#include "game/network/PacketHeader.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel::network {
namespace {

constexpr int32_t kSessionKickedTextKey = 286;
constexpr int32_t kSystemSenderKey = 75;
constexpr float kKickedNoticeSeconds = 3.0f;

} // namespace

void InboundAccountSessionPacketHandler::handleSessionKicked(const uint8_t*, size_t size) {
    if (size < kPacketHeaderSize) {
        return;
    }
    connection.kicked = true;
    core::Logger::log(core::LogLevel::Info,
                      "InboundAccountSessionPacketHandler: the account signed in elsewhere; this session ends");
    // The same localized text serves both the three-second notice and the system chat line.
    const std::string text = i18n::get(i18n::StringKey{kSessionKickedTextKey});
    state.collectionNotice.text = text;
    state.collectionNotice.secondsLeft = kKickedNoticeSeconds;
    state.collectionNotice.kind = shared::ResourceKind::None;
    state.collectionNotice.negative = 1;
    sfx::requestCue(sfx::SfxCue::UiError);
    appendChatMessage(state,
        ChatMessage{kSystemChatChannel, i18n::get(i18n::StringKey{kSystemSenderKey}), text});
}

void InboundAccountSessionPacketHandler::handleLevelSync(const uint8_t* data, size_t size) {
    if (size < minimumReceivedPacketSize(shared::PacketType::LevelSync)) {
        return;
    }
    const uint32_t level = readU32Le(data + 9);
    const uint64_t experience = readU64Le(data + 13);
    // Level is checked before level - 1 is computed, so level 0 cannot wrap the unsigned
    // subtraction.
    if (level < 1 || level > 200) {
        return;
    }
    // Example: level 3 needs 5 x 2 + 10 = 20, so experience 19 is accepted and 20 rejected. Level
    // 200 needs 1005, so the float fields hold every accepted value exactly.
    const uint64_t needed = 5 * uint64_t(level - 1) + 10;
    if (experience >= needed) {
        return;
    }
    state.playerLevel = int32_t(level);
    state.playerExperience = float(experience);
    state.experienceToNextLevel = float(needed);
    levelReports.lastReportedLevel = level;
    levelReports.lastReportedExperience = experience;
    levelReports.levelReportEnabled = true;
    state.levelSynced = 1;
}

void InboundAccountSessionPacketHandler::handleCharacterSaveStateSync(const uint8_t* data, size_t size) {
    applyCharacterSaveStateSync(state, saveStateReports, data, size);
}

} // namespace vendrel::quoravel::network
