#pragma once

// The records of the server's AvatarSnapshotBatch (3) and AnimalSnapshotBatch (10) messages and of
// AnimalDied (13). A batch is [header 9][f32 server time][u16 count][count records]; records are read
// while whole ones remain, so a batch that claims more than it carries yields what it carries.

#include "engine/core/Math.h"
#include "game/network/DroppedMessageLog.h"
#include "game/network/RemoteWorld.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vendrel::quoravel::network {

inline constexpr size_t kSnapshotBatchRecordsOffset = 15;
inline constexpr size_t kAvatarSnapshotRecordSize = 29;
inline constexpr size_t kAnimalSnapshotRecordSize = 34;

struct AvatarSnapshotRecord {
    uint32_t networkId = 0;
    core::Vec3 position;
    float yaw = 0.0f;
    uint8_t animationState = 0; // 0 idle, 1 run, 2 collect, 3 draw_arrow, 4 jump, 5 swimming, 6 hit_reaction
    float health = 0.0f;
    float maxHealth = 0.0f;
};

struct AnimalSnapshotRecord {
    uint32_t networkId = 0;
    uint8_t species = 0;
    float x = 0.0f; // the record's y is not read: animals stand on the ground
    float z = 0.0f;
    float yaw = 0.0f;
    float health = 0.0f;
    float maxHealth = 0.0f;
    uint8_t tier = 0;
    uint32_t lootSeed = 0;
};

struct AnimalDiedFields {
    uint32_t animalId = 0;
    uint8_t species = 0;
    float x = 0.0f; // the message's y is not read
    float z = 0.0f;
    uint32_t killerId = 0;
    uint8_t tier = 0;
    uint32_t lootSeed = 0;
};

// Reads one batch into `out` (cleared first). False when the message has no server time and count
// (14 bytes or less) or its time is not finite: such a batch has nothing to apply. Records whose
// numbers are not finite are left out; the rest are read, positions clamped to kRemotePositionBound.
// Avatar refusals are silent: the avatar path's only log line is its spawn line. Each animal refusal is
// reported to `dropped` (a rate-limited WARN), or logged on its own when it is null.
bool parseAvatarSnapshotBatch(std::span<const uint8_t> message, float& serverTime,
                              std::vector<AvatarSnapshotRecord>& out);
bool parseAnimalSnapshotBatch(std::span<const uint8_t> message, float& serverTime,
                              std::vector<AnimalSnapshotRecord>& out, DroppedMessageLog* dropped = nullptr);

// The record count a batch claims (0 when it is too short to say), whatever it carries.
size_t claimedSnapshotRecords(std::span<const uint8_t> message);

// The fields of a whole (35-byte) AnimalDied message; a finite position is clamped to
// kRemotePositionBound.
AnimalDiedFields parseAnimalDied(std::span<const uint8_t, 35> message);

} // namespace vendrel::quoravel::network
