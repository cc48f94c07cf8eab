/*
 * Decodes snapshot batches and AnimalDied messages from little-endian bytes into record structs.
 * readBatchHead checks the header length, reads a finite server time and counts the whole records
 * present. Each batch parser then skips records holding a non-finite number and clamps the rest
 * into the world bound. Animal refusals go through reportAnimal, either to the caller's
 * rate-limited log or straight to a WARN line; avatar refusals produce no output.
 */
#include "game/network/RemoteSnapshotRecords.h"

#include "engine/core/Logger.h"
#include "game/network/PacketBytes.h"
#include "game/network/PacketType.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace vendrel::quoravel::network {
namespace {

uint16_t readU16Le(const uint8_t* in) {
    // Little-endian: bytes 0x34 then 0x12 give 0x1234.
    return uint16_t(in[0] | in[1] << 8);
}

bool allFinite(std::initializer_list<float> values) {
    for (float v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// Animal refusals go to the rate-limited log, or are logged on their own without one.
void reportAnimal(DroppedMessageLog* dropped, const std::string& line) {
    if (dropped) {
        dropped->drop(unsigned(shared::PacketType::AnimalSnapshotBatch), line);
    } else {
        core::Logger::log(core::LogLevel::Warn, "RemoteAnimalSnapshotSystem: " + line);
    }
}

enum class BatchHead { TooShort, TimeNotFinite, Read };

// Server time and the number of whole records present (at most the claimed count).
BatchHead readBatchHead(std::span<const uint8_t> message, size_t recordSize, float& serverTime, size_t& records) {
    // The offset of 15 is the 9-byte header, the 4-byte time and the 2-byte count. A shorter
    // message cannot hold the count.
    if (message.size() < kSnapshotBatchRecordsOffset) {
        return BatchHead::TooShort;
    }
    serverTime = readF32Le(message.data() + 9);
    if (!std::isfinite(serverTime)) {
        return BatchHead::TimeNotFinite;
    }
    // Worked example: an 85-byte avatar batch leaves 70 bytes, which hold 2 whole 29-byte records.
    // The trailing 12 bytes are ignored, so a claim of 5 still yields 2 records.
    const size_t present = (message.size() - kSnapshotBatchRecordsOffset) / recordSize;
    const size_t claimed = readU16Le(message.data() + 13);
    records = claimed < present ? claimed : present;
    return BatchHead::Read;
}

} // namespace

size_t claimedSnapshotRecords(std::span<const uint8_t> message) {
    // This reads the same count field as readBatchHead without checking the time, so callers can
    // reject an oversized claim before parsing.
    return message.size() < kSnapshotBatchRecordsOffset ? 0 : readU16Le(message.data() + 13);
}

bool parseAvatarSnapshotBatch(std::span<const uint8_t> message, float& serverTime,
                              std::vector<AvatarSnapshotRecord>& out) {
    out.clear();
    size_t records = 0;
    // A short batch and a non-finite time both give false here, with nothing logged.
    if (readBatchHead(message, kAvatarSnapshotRecordSize, serverTime, records) != BatchHead::Read) {
        return false;
    }
    for (size_t k = 0; k < records; ++k) {
        // Worked example: record k = 2 starts at 15 + 2 * 29 = 73.
        const uint8_t* r = message.data() + kSnapshotBatchRecordsOffset + k * kAvatarSnapshotRecordSize;
        AvatarSnapshotRecord record;
        record.networkId = readU32Le(r);
        record.position = core::Vec3{readF32Le(r + 4), readF32Le(r + 8), readF32Le(r + 12)};
        record.yaw = readF32Le(r + 16);
        record.animationState = r[20];
        record.health = readF32Le(r + 21);
        record.maxHealth = readF32Le(r + 25);
        // A single non-finite field drops the whole record.
        if (!allFinite({record.position.x, record.position.y, record.position.z, record.yaw, record.health,
                        record.maxHealth})) {
            continue;
        }
        record.position = core::Vec3{clampToWorldBound(record.position.x), clampToWorldBound(record.position.y),
                                     clampToWorldBound(record.position.z)};
        out.push_back(record);
    }
    return true;
}

bool parseAnimalSnapshotBatch(std::span<const uint8_t> message, float& serverTime,
                              std::vector<AnimalSnapshotRecord>& out, DroppedMessageLog* dropped) {
    out.clear();
    size_t records = 0;
    switch (readBatchHead(message, kAnimalSnapshotRecordSize, serverTime, records)) {
    // A short batch is not reported, only refused.
    case BatchHead::TooShort:
        return false;
    case BatchHead::TimeNotFinite:
        reportAnimal(dropped, "dropped a snapshot batch whose server time is not finite");
        return false;
    case BatchHead::Read:
        break;
    }
    for (size_t k = 0; k < records; ++k) {
        const uint8_t* r = message.data() + kSnapshotBatchRecordsOffset + k * kAnimalSnapshotRecordSize;
        AnimalSnapshotRecord record;
        record.networkId = readU32Le(r);
        record.species = r[4];
        // Record bytes 9 to 12 are skipped: x is read at 5 and z at 13.
        record.x = readF32Le(r + 5);
        record.z = readF32Le(r + 13);
        record.yaw = readF32Le(r + 17);
        record.health = readF32Le(r + 21);
        record.maxHealth = readF32Le(r + 25);
        record.tier = r[29];
        record.lootSeed = readU32Le(r + 30);
        if (!allFinite({record.x, record.z, record.yaw, record.health, record.maxHealth})) {
            reportAnimal(dropped, "dropped an animal record of id " + std::to_string(record.networkId) +
                                      " with a value that is not a finite number");
            continue;
        }
        // Clamping comes only after the finite check, because std::clamp returns NaN unchanged.
        record.x = clampToWorldBound(record.x);
        record.z = clampToWorldBound(record.z);
        out.push_back(record);
    }
    return true;
}

// The span's fixed extent of 35 makes the caller supply a whole message. The last field, at 31,
// ends exactly at byte 35.
AnimalDiedFields parseAnimalDied(std::span<const uint8_t, 35> message) {
    const uint8_t* m = message.data();
    AnimalDiedFields fields;
    fields.animalId = readU32Le(m + 9);
    fields.species = m[13];
    // Not-finite values stay: the death applier refuses them by name.
    const float x = readF32Le(m + 14);
    // Bytes 18 to 21 are skipped between x and z.
    const float z = readF32Le(m + 22);
    fields.x = std::isfinite(x) ? clampToWorldBound(x) : x;
    fields.z = std::isfinite(z) ? clampToWorldBound(z) : z;
    fields.killerId = readU32Le(m + 26);
    fields.tier = m[30];
    fields.lootSeed = readU32Le(m + 31);
    return fields;
}

} // namespace vendrel::quoravel::network
