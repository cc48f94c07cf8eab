#pragma once

#include "game/network/DroppedMessageLog.h"
#include "game/network/NetworkConnectionState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

// Session and world-wide messages applied inside the receive callback. Every handler ignores a message
// shorter than its type's layout; bytes beyond the layout are not read.
class InboundSystemPacketHandler {
public:
    InboundSystemPacketHandler(GameplayState& state, NetworkConnectionState& connection,
                               std::unordered_map<uint32_t, std::string>& playerNames)
        : state(state), connection(connection), playerNames(playerNames) {}

    // Takes the assigned network id and the connection value; from now on positions are sent.
    void handleConnectResponse(const uint8_t* data, size_t size);
    // Stores (or replaces) the display name of a network id. A new id past kMaxPlayerNames first
    // forgets the names of players not shown (playerShown; all of them while it is unset); when that
    // frees nothing the name is dropped through `dropped`.
    void handlePlayerName(const uint8_t* data, size_t size);
    static constexpr size_t kMaxPlayerNames = 2048;
    // Appends the line to the chat, whatever its channel, and plays the chat cue.
    void handleChatMessage(const uint8_t* data, size_t size);
    // The campfire's fuel as the server keeps it.
    void handleCampfireSync(const uint8_t* data, size_t size);
    // Hands time of day, weather intensity and lightning flash to environmentSync.
    void handleEnvironmentSync(const uint8_t* data, size_t size);

    // Where EnvironmentSync values go; unset, they are dropped.
    std::function<void(float timeOfDay, float weatherIntensity, float lightningFlash)> environmentSync;

    // Where unsound contents are reported (the connection's rate limit); null logs each one.
    DroppedMessageLog* dropped = nullptr;

    // Whether the player with that network id is on screen.
    std::function<bool(uint32_t networkId)> playerShown;

private:
    GameplayState& state;
    NetworkConnectionState& connection;
    std::unordered_map<uint32_t, std::string>& playerNames;
};

} // namespace vendrel::quoravel::network
