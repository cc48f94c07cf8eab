#pragma once

#include "game/network/CharacterSaveStateReportTracker.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

// Applies a received CharacterSaveStateSync (at least 573 bytes; later bytes are ignored). The whole
// record is checked first; a failing one changes nothing and is logged at INFO. Then: resources and money, the looted
// equipment of the bag and both columns cleared and restored from the record, the location stored and
// marked pending unless it equals the known saved location, and the tracker reset to the record with
// reporting enabled. Returns whether the message was applied.
bool applyCharacterSaveStateSync(GameplayState& state, CharacterSaveStateReportTracker& tracker,
                                 const uint8_t* data, size_t size);

} // namespace vendrel::quoravel::network
