#pragma once

#include "game/network/CharacterSaveStateReportTracker.h"
#include "game/network/LevelReportTracker.h"
#include "game/network/NetworkConnectionState.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

// Messages about the account: the session kick, the level and the character save state.
class InboundAccountSessionPacketHandler {
public:
    InboundAccountSessionPacketHandler(GameplayState& state, NetworkConnectionState& connection,
                                       LevelReportTracker& levelReports, CharacterSaveStateReportTracker& saveStateReports)
        : state(state), connection(connection), levelReports(levelReports), saveStateReports(saveStateReports) {}

    // The account signed in elsewhere: marks the connection kicked (NetworkSystem drops the transport in
    // the same update), shows the error notice, plays the error cue and adds a system chat line.
    // The header alone is enough; longer messages are treated the same.
    void handleSessionKicked(const uint8_t* data, size_t size);

    // Accepted for a level of 1 to 200 with less experience than that level needs (5 x (level - 1) + 10):
    // sets level, experience and the next level's need, and starts the level reports from these values.
    void handleLevelSync(const uint8_t* data, size_t size);

    // Applies the server's save state when the whole record passes its checks (applyCharacterSaveStateSync);
    // a failing one is dropped whole, silently.
    void handleCharacterSaveStateSync(const uint8_t* data, size_t size);

private:
    GameplayState& state;
    NetworkConnectionState& connection;
    LevelReportTracker& levelReports;
    CharacterSaveStateReportTracker& saveStateReports;
};

} // namespace vendrel::quoravel::network
