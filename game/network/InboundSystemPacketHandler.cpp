/*
 * Applies session-wide and world-wide messages: the connection's assigned id, player names, chat
 * lines, campfire fuel and the environment's time and weather. Each handler checks the size
 * against the catalogue's layout, then reads fixed little-endian offsets from byte 9 on. Player
 * names live in a map the owner also reads, and a deque records their arrival order; when the map
 * is full, forgetOldestHiddenNames walks that order, dropping names of players the playerShown
 * callback does not report as on screen.
 */
#include "game/network/InboundSystemPacketHandler.h"

#include "engine/core/Logger.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/world/TownThemes.h"
#include "game/network/PacketBytes.h"
#include "game/network/PacketCatalogue.h"
#include "game/network/PacketText.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_set>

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
    // Network id at byte 9, 64-bit connection value at byte 13.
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
    // The name occupies a fixed 64-byte field from byte 13.
    std::string name = readPacketText(std::span<const uint8_t>(data + 13, 64));
    if (auto known = playerNames.find(id); known != playerNames.end()) {
        known->second = std::move(name);
        // The server names a player again when it matters (a challenge); the name is the newest now.
        if (auto at = std::find(nameArrivals.begin(), nameArrivals.end(), id); at != nameArrivals.end()) {
            nameArrivals.erase(at);
        }
        nameArrivals.push_back(id);
        return;
    }
    // A new id at capacity is stored only if at least one hidden name could be forgotten.
    if (playerNames.size() >= kMaxPlayerNames && !forgetOldestHiddenNames()) {
        return;
    }
    playerNames.emplace(id, std::move(name));
    nameArrivals.push_back(id);
}

bool InboundSystemPacketHandler::forgetOldestHiddenNames() {
    // Names stored without an arrival (by an earlier handler of the session) count as the oldest.
    if (nameArrivals.size() != playerNames.size()) {
        std::unordered_set<uint32_t> listed;
        std::deque<uint32_t> arrivals;
        for (uint32_t id : nameArrivals) {
            if (playerNames.contains(id) && listed.insert(id).second) {
                arrivals.push_back(id);
            }
        }
        for (const auto& [id, name] : playerNames) {
            if (!listed.contains(id)) {
                arrivals.push_front(id);
            }
        }
        nameArrivals = std::move(arrivals);
    }
    // A few at a time, oldest first: a player met long ago keeps the name until it is among the oldest.
    const size_t goal = kMaxPlayerNames - kPlayerNameHeadroom;
    const size_t before = playerNames.size();
    for (auto it = nameArrivals.begin(); it != nameArrivals.end() && playerNames.size() > goal;) {
        // Shown players are skipped, not erased; if only 10 hidden names exist, those 10 go and
        // the call still reports success.
        if (playerShown && playerShown(*it)) {
            ++it;
            continue;
        }
        playerNames.erase(*it);
        it = nameArrivals.erase(it);
    }
    return playerNames.size() < before;
}

void InboundSystemPacketHandler::handleChatMessage(const uint8_t* data, size_t size) {
    if (!fits(PacketType::ChatMessage, size)) {
        return;
    }
    // Channel byte at 9, a 64-byte sender field from 10 and a 256-byte text field from 74.
    appendChatMessage(state, ChatMessage{data[9], readPacketText(std::span<const uint8_t>(data + 10, 64)),
                                             readPacketText(std::span<const uint8_t>(data + 74, 256))});
    sfx::requestCue(sfx::SfxCue::ChatReceive);
}

void InboundSystemPacketHandler::handleCampfireSync(const uint8_t* data, size_t size) {
    if (!fits(PacketType::CampfireSync, size)) {
        return;
    }
    const float fuel = readF32Le(data + 9);
    // NaN or infinite fuel is refused and the old value kept.
    if (!std::isfinite(fuel)) {
        return;
    }
    state.campfireFuel = fuel;
}

void InboundSystemPacketHandler::handleEnvironmentSync(const uint8_t* data, size_t size) {
    if (!fits(PacketType::EnvironmentSync, size)) {
        return;
    }
    environment.applyServerSync(readF32Le(data + 9), readF32Le(data + 13), readF32Le(data + 17),
                                config::g_activeTownTheme.maxWeatherIntensity);
}

} // namespace vendrel::quoravel::network
