#pragma once

#include <cstdint>
#include <string>

namespace vendrel::quoravel::network {

// What the game connection knows of its own session.
struct NetworkConnectionState {
    bool connected = false; // set by ConnectResponse; never cleared
    bool kicked = false;    // set by SessionKicked; the transport is dropped in the same update
    // The network id the server gave this client: the sender id of every message after ConnectResponse.
    uint32_t assignedEntityId = 0;
    // Second field of ConnectResponse, echoed in every PlayerTransform.
    uint64_t connectionValue = 0;
    std::string playerName; // display name sent in ConnectRequest
    uint64_t sessionValue = 0; // the login reply's session value, sent in ConnectRequest
};

} // namespace vendrel::quoravel::network
