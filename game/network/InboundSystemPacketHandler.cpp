#include "game/network/InboundSystemPacketHandler.h"

#include "engine/core/Logger.h"
#include "game/network/PacketBytes.h"
#include "game/network/PacketCatalogue.h"
#include "game/network/PacketText.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <cmath>
#include <span>

namespace vendrel::quoravel::network {
namespace {

using shared::PacketType;

bool fits(PacketType type, size_t size) {
    return size >= minimumReceivedPacketSize(type);
}

} // namespace

void InboundSystemPacketHandler::handleConnectResponse(const uint8_t* data, size_t size) {
    if (!fits(PacketType::ConnectResponse, size)) {
        return;
    }
    connection.assignedEntityId = readU32Le(data + 9);
    connection.connectionValue = readU64Le(data + 13);
    connection.connected = true;
    core::Logger::log(core::LogLevel::Info, "NetworkConnectionState: ConnectResponse received, assignedEntityId=" +
                                                std::to_string(connection.assignedEntityId));
}

void InboundSystemPacketHandler::handlePlayerName(const uint8_t* data, size_t size) {
    if (!fits(PacketType::PlayerName, size)) {
        return;
    }
    const uint32_t id = readU32Le(data + 9);
    if (playerNames.size() >= kMaxPlayerNames && !playerNames.contains(id)) {
        std::erase_if(playerNames, [&](const auto& entry) { return !playerShown || !playerShown(entry.first); });
        if (playerNames.size() >= kMaxPlayerNames) {
            const std::string line = "dropped the name of player " + std::to_string(id) + ": " +
                                     std::to_string(kMaxPlayerNames) + " players on screen have names already";
            if (dropped) {
                dropped->drop(uint8_t(PacketType::PlayerName), line);
            } else {
                core::Logger::log(core::LogLevel::Warn, "NetworkSystem: " + line);
            }
            return;
        }
    }
    playerNames[id] = readPacketText(std::span<const uint8_t>(data + 13, 64));
}

void InboundSystemPacketHandler::handleChatMessage(const uint8_t* data, size_t size) {
    if (!fits(PacketType::ChatMessage, size)) {
        return;
    }
    appendChatMessage(state, ChatMessage{data[9], readPacketText(std::span<const uint8_t>(data + 10, 64)),
                                             readPacketText(std::span<const uint8_t>(data + 74, 256))});
    sfx::requestCue(sfx::SfxCue::ChatReceive);
}

void InboundSystemPacketHandler::handleCampfireSync(const uint8_t* data, size_t size) {
    if (!fits(PacketType::CampfireSync, size)) {
        return;
    }
    const float fuel = readF32Le(data + 9);
    if (!std::isfinite(fuel)) {
        const char* line = "dropped CampfireSync with fuel that is not a number";
        if (dropped) {
            dropped->drop(uint8_t(PacketType::CampfireSync), line);
        } else {
            core::Logger::log(core::LogLevel::Warn, std::string("NetworkSystem: ") + line);
        }
        return;
    }
    state.campfireFuel = fuel;
}

void InboundSystemPacketHandler::handleEnvironmentSync(const uint8_t* data, size_t size) {
    if (!fits(PacketType::EnvironmentSync, size) || !environmentSync) {
        return;
    }
    environmentSync(readF32Le(data + 9), readF32Le(data + 13), readF32Le(data + 17));
}

} // namespace vendrel::quoravel::network
