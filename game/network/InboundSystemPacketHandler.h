#pragma once

#include "game/network/NetworkConnectionState.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::systems {
class EnvironmentSystem;
}

namespace vendrel::quoravel::network {

// Session and world-wide messages applied inside the receive callback. Every handler ignores a message
// shorter than its type's layout; bytes beyond the layout are not read.
class InboundSystemPacketHandler {
public:
    // `nameArrivals` holds the ids of `playerNames` oldest first; both outlive the handler, as does
    // `environment`.
    InboundSystemPacketHandler(GameplayState& state, NetworkConnectionState& connection,
                               std::unordered_map<uint32_t, std::string>& playerNames,
                               std::deque<uint32_t>& nameArrivals, systems::EnvironmentSystem& environment)
        : state(state), connection(connection), playerNames(playerNames), nameArrivals(nameArrivals),
          environment(environment) {}

    // Takes the assigned network id and the connection value; from now on positions are sent.
    void handleConnectResponse(const uint8_t* data, size_t size);
    // Stores (or replaces) the display name of a network id; a replaced name counts as newly come. A new
    // id at kMaxPlayerNames first forgets the oldest names of players not shown (playerShown; while it
    // is unset nobody counts as shown) until kPlayerNameHeadroom names are free; when every name belongs
    // to a player shown, the new name is dropped silently.
    void handlePlayerName(const uint8_t* data, size_t size);
    static constexpr size_t kMaxPlayerNames = 2048;
    static constexpr size_t kPlayerNameHeadroom = 64;
    // Appends the line to the chat, whatever its channel, and plays the chat cue.
    void handleChatMessage(const uint8_t* data, size_t size);
    // The campfire's fuel as the server keeps it.
    void handleCampfireSync(const uint8_t* data, size_t size);
    // Hands time of day, weather intensity and lightning flash to the environment, the weather capped
    // by the town on screen when the message arrives.
    void handleEnvironmentSync(const uint8_t* data, size_t size);

    // Whether the player with that network id is on screen.
    std::function<bool(uint32_t networkId)> playerShown;

private:
    GameplayState& state;
    NetworkConnectionState& connection;
    // Frees room for new names; false when none could be freed.
    bool forgetOldestHiddenNames();

    std::unordered_map<uint32_t, std::string>& playerNames;
    std::deque<uint32_t>& nameArrivals;
    systems::EnvironmentSystem& environment;
};

} // namespace vendrel::quoravel::network
