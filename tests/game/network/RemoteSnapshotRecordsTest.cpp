/*
 * Checks the byte layout the snapshot parsers read. Each batch is a header, a float server time
 * and a two-byte record count, 15 bytes together, followed by fixed-size avatar records of 29
 * bytes or animal records of 34 bytes; an animal death is a fixed 35-byte message. The helpers
 * build messages from encoded pieces, and the tests compare the parsed fields back against them.
 * Around that layout the tests pin the failure rules: short or overlong input, and non-finite
 * numbers, which the avatar path drops silently and the animal path warns about through a shared
 * rate-limited log. They also pin how positions are clamped to the world before they reach
 * interpolation.
 */
#include "game/network/RemoteSnapshotRecords.h"
#include "game/network/RemoteAvatarInterpolation.h"

#include "tests/game/network/NetworkTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vendrel::quoravel::network {
namespace {

using test::Bytes;
using test::bytes;
using test::f32;
using test::header;
using test::u32;

// Encodes the record count low byte first, so 3 becomes {0x03, 0x00} and 60000 (0xEA60) becomes
// {0x60, 0xEA}.
Bytes u16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// One avatar record as the parser reads it: a 4-byte id, then x, y, z and yaw as floats, one state
// byte, then health and maximum health, 29 bytes in all.
Bytes avatarRecord(uint32_t id, float x, float y, float z, float yaw, uint8_t state, float hp, float maxHp) {
    return bytes({u32(id), f32(x), f32(y), f32(z), f32(yaw), {state}, f32(hp), f32(maxHp)});
}

// One animal record: id, species byte, position and yaw, the health pair, a tier byte and a 4-byte
// loot seed, 34 bytes in all.
Bytes animalRecord(uint32_t id, uint8_t species, float x, float y, float z, float yaw, float hp, float maxHp,
                   uint8_t tier, uint32_t seed) {
    return bytes({u32(id), {species}, f32(x), f32(y), f32(z), f32(yaw), f32(hp), f32(maxHp), {tier}, u32(seed)});
}

TEST(RemoteSnapshotRecords, AvatarRecordFieldsAtTheirOffsets) {
    // The second record uses an id with its high bit set, a negative position and a state of 200,
    // so byte order and a state byte above 127 are both exercised.
    const Bytes message = bytes({header(3, 1, 2), f32(12.5f), u16(2), avatarRecord(7, 1, 2, 3, 0.5f, 3, 40, 90),
                                 avatarRecord(0xA1B2C3D4u, -1, -2, -3, -0.5f, 200, 0, 1)});
    // 15 bytes of header, time and count, then 29 per record: 15 + 58 = 73.
    ASSERT_EQ(message.size(), 15u + 2 * 29);
    float time = 0;
    std::vector<AvatarSnapshotRecord> records;
    ASSERT_TRUE(parseAvatarSnapshotBatch(message, time, records));
    EXPECT_EQ(time, 12.5f);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].networkId, 7u);
    EXPECT_EQ(records[0].position, (core::Vec3{1, 2, 3}));
    EXPECT_EQ(records[0].yaw, 0.5f);
    EXPECT_EQ(records[0].animationState, 3);
    EXPECT_EQ(records[0].health, 40.0f);
    EXPECT_EQ(records[0].maxHealth, 90.0f);
    EXPECT_EQ(records[1].networkId, 0xA1B2C3D4u);
    EXPECT_EQ(records[1].animationState, 200);
    EXPECT_EQ(records[1].maxHealth, 1.0f);
}

TEST(RemoteSnapshotRecords, AnimalRecordFieldsAtTheirOffsets) {
    const Bytes message =
        bytes({header(10), f32(3.0f), u16(1), animalRecord(12, 4, 5.0f, 99.0f, -6.0f, 1.25f, 30, 60, 3, 0xDEADBEEFu)});
    // 15 + 34 = 49; the species and tier bytes sit between the floats, so a wrong offset would
    // shift every field after it.
    ASSERT_EQ(message.size(), 15u + 34);
    float time = 0;
    std::vector<AnimalSnapshotRecord> records;
    ASSERT_TRUE(parseAnimalSnapshotBatch(message, time, records));
    EXPECT_EQ(time, 3.0f);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].networkId, 12u);
    EXPECT_EQ(records[0].species, 4);
    EXPECT_EQ(records[0].x, 5.0f);
    EXPECT_EQ(records[0].z, -6.0f);
    EXPECT_EQ(records[0].yaw, 1.25f);
    EXPECT_EQ(records[0].health, 30.0f);
    EXPECT_EQ(records[0].maxHealth, 60.0f);
    EXPECT_EQ(records[0].tier, 3);
    EXPECT_EQ(records[0].lootSeed, 0xDEADBEEFu);
}

// Every prefix of a three-record batch: no time and count below 15 bytes, then as many whole
// records as fit; bytes past the last whole record or past the count are not read.
TEST(RemoteSnapshotRecords, TruncatedAndOverlongBatchesReadOnlyWholeClaimedRecords) {
    const Bytes records = bytes({avatarRecord(1, 1, 0, 0, 0, 0, 1, 1), avatarRecord(2, 2, 0, 0, 0, 0, 1, 1),
                                 avatarRecord(3, 3, 0, 0, 0, 0, 1, 1)});
    const Bytes whole = bytes({header(3), f32(1.0f), u16(3), records});
    for (size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        const Bytes prefix = test::prefix(whole, size);
        float time = -1;
        // The output starts with one stale record, so the size checks below also show the parser
        // empties it before reading, even when it fails.
        std::vector<AvatarSnapshotRecord> out{AvatarSnapshotRecord{}};
        const bool ok = parseAvatarSnapshotBatch(prefix, time, out);
        // Below 15 bytes there is no time and count, so the batch is refused; at exactly 15 it is
        // accepted with no records, although the count claims 3.
        EXPECT_EQ(ok, size >= 15);
        // Only whole records count: a 72-byte prefix gives (72 - 15) / 29 = 1, and the 73rd byte
        // completes the second record.
        const size_t expected = size >= 15 ? (size - 15) / 29 : 0;
        ASSERT_EQ(out.size(), expected);
        for (size_t k = 0; k < expected; ++k) EXPECT_EQ(out[k].networkId, k + 1);
    }

    struct Case {
        const char* name;
        uint16_t count;
        Bytes tail;
        size_t expected;
    };
    const Case cases[] = {
        {"count below the records present", 1, {}, 1},
        {"count zero", 0, {}, 0},
        {"trailing garbage after the records", 3, {0xEE, 0xEE, 0xEE}, 3},
        {"count above the records present", 60000, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three records are present in every case; only the claimed count and the trailing
        // bytes change, and the result is the smaller of the count and the whole records present.
        const Bytes message = bytes({header(3), f32(1.0f), u16(c.count), records, c.tail});
        float time = 0;
        std::vector<AvatarSnapshotRecord> out;
        EXPECT_TRUE(parseAvatarSnapshotBatch(message, time, out));
        EXPECT_EQ(out.size(), c.expected);
    }
}

TEST(RemoteSnapshotRecords, AnimalBatchPrefixesReadWholeRecordsOnly) {
    const Bytes whole = bytes({header(10), f32(1.0f), u16(2), animalRecord(1, 0, 0, 0, 0, 0, 1, 1, 0, 0),
                               animalRecord(2, 1, 0, 0, 0, 0, 1, 1, 0, 0)});
    for (size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        float time = 0;
        std::vector<AnimalSnapshotRecord> out;
        EXPECT_EQ(parseAnimalSnapshotBatch(test::prefix(whole, size), time, out), size >= 15);
        EXPECT_EQ(out.size(), size >= 15 ? (size - 15) / 34 : 0);
    }
}

// A batch whose time is not a number, or a record holding one, is left out without a line.
TEST(RemoteSnapshotRecords, NonFiniteAvatarNumbersAreDroppedSilently) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Bytes good = avatarRecord(9, 4, 0, 0, 0, 0, 1, 1);
    struct Case {
        const char* name;
        float time;
        Bytes bad;
    };
    const Case cases[] = {
        {"server time not a number", nan, {}},
        {"server time infinite", -inf, {}},
        {"x", 1.0f, avatarRecord(1, nan, 0, 0, 0, 0, 1, 1)},
        {"y", 1.0f, avatarRecord(1, 0, inf, 0, 0, 0, 1, 1)},
        {"z", 1.0f, avatarRecord(1, 0, 0, -inf, 0, 0, 1, 1)},
        {"yaw", 1.0f, avatarRecord(1, 0, 0, 0, nan, 0, 1, 1)},
        {"health", 1.0f, avatarRecord(1, 0, 0, 0, 0, 0, inf, 1)},
        {"maximum health", 1.0f, avatarRecord(1, 0, 0, 0, 0, 0, 1, nan)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool timeIsFinite = std::isfinite(c.time);
        // With no bad record the count is 1; otherwise the bad record comes first, so dropping it
        // must not stop the good record after it from being read.
        const Bytes message = bytes({header(3), f32(c.time), u16(c.bad.empty() ? 1 : 2), c.bad, good});
        vendrel::test::LogCapture log;
        float time = 0;
        std::vector<AvatarSnapshotRecord> out;
        // A non-finite time refuses the whole batch, good record included; a bad field drops only
        // the record that holds it.
        ASSERT_EQ(parseAvatarSnapshotBatch(message, time, out), timeIsFinite);
        ASSERT_EQ(out.size(), timeIsFinite ? 1u : 0u);
        if (timeIsFinite) {
            EXPECT_EQ(out[0].networkId, 9u);
        }
        // Avatar drops write nothing to the log, unlike the animal path below.
        EXPECT_EQ(log.all(), "");
    }
}

TEST(RemoteSnapshotRecords, NonFiniteAnimalNumbersAreDroppedWithAWarning) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    vendrel::test::LogCapture log;
    float time = 0;
    std::vector<AnimalSnapshotRecord> animalOut;
    // An empty animal batch whose time is NaN is refused and warned about.
    EXPECT_FALSE(parseAnimalSnapshotBatch(bytes({header(10), f32(nan), u16(0)}), time, animalOut));
    EXPECT_TRUE(log.hasWarn("RemoteAnimalSnapshotSystem: dropped a snapshot batch whose server time is not finite"));

    // Record 5 has an infinite x and record 6 a NaN y.
    const Bytes animals = bytes({header(10), f32(1.0f), u16(2), animalRecord(5, 0, inf, 0, 0, 0, 1, 1, 0, 0),
                                 animalRecord(6, 0, 1, nan, 1, 0, 1, 1, 0, 0)});
    ASSERT_TRUE(parseAnimalSnapshotBatch(animals, time, animalOut));
    ASSERT_EQ(animalOut.size(), 1u) << "the unread y may be anything";
    // Record 6 is kept despite its NaN y.
    EXPECT_EQ(animalOut[0].networkId, 6u);
    // The warning names the id of the dropped record.
    EXPECT_TRUE(log.hasWarn("RemoteAnimalSnapshotSystem: dropped an animal record of id 5"));
}

// Ten batches of 512 animal records that are not numbers: one WARN line, the rest counted for the next one.
TEST(RemoteSnapshotRecords, AnimalRecordWarningsOfManyBatchesShareOneRateLimitedLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A header with a claimed count of 512, then 512 records appended one by one, each with a NaN
    // x.
    Bytes animals = bytes({header(10), f32(1.0f), u16(512)});
    for (uint32_t k = 0; k < 512; ++k) {
        animals = bytes({animals, animalRecord(k, 0, nan, 0, 0, 0, 1, 1, 0, 0)});
    }
    // Passing this one log to every parse is what lets drops from different batches share a single
    // line.
    DroppedMessageLog animalLog{"RemoteAnimalSnapshotSystem"};
    vendrel::test::LogCapture log;
    for (int batch = 0; batch < 10; ++batch) {
        float time = 0;
        std::vector<AnimalSnapshotRecord> animalOut;
        ASSERT_TRUE(parseAnimalSnapshotBatch(animals, time, animalOut, &animalLog));
        EXPECT_TRUE(animalOut.empty());
    }
    EXPECT_EQ(log.count("RemoteAnimalSnapshotSystem: dropped an animal record"), 1) << log.all();
    // 10 × 512 = 5120 drops: the first is written and the other 5119 wait in the log's pending
    // count.
    EXPECT_EQ(animalLog.pending(10), 10u * 512u - 1u);
}

// Finite but extreme positions are clamped to the world on arrival, so sampling between two of them
// stays finite (unclamped, -3e38 to +3e38 interpolates to infinity).
TEST(RemoteSnapshotRecords, PositionsAreClampedToTheWorldsBound) {
    const float far = 3.0e38f;
    float time = 0;
    std::vector<AvatarSnapshotRecord> avatars;
    // Record 1 sits at (-3e38, 3e38, 10) and record 2 at (3e38, -3e38, -300).
    ASSERT_TRUE(parseAvatarSnapshotBatch(bytes({header(3), f32(1.0f), u16(2), avatarRecord(1, -far, far, 10, 0, 0, 1, 1),
                                                avatarRecord(2, far, -far, -300, 0, 0, 1, 1)}),
                                         time, avatars));
    ASSERT_EQ(avatars.size(), 2u);
    // Each axis is clamped to ±250 on its own, so z = 10 passes unchanged and z = -300 becomes
    // -250.
    EXPECT_EQ(avatars[0].position, (core::Vec3{-250, 250, 10}));
    EXPECT_EQ(avatars[1].position, (core::Vec3{250, -250, -250}));

    RemoteAvatarInterpolationState track;
    pushRemoteSnapshot(track, {1.0f, avatars[0].position, 0.0f});
    pushRemoteSnapshot(track, {2.0f, avatars[1].position, 0.0f});
    sampleRemoteAvatarAtRenderTime(track, 1.5f);
    // Halfway between (-250, 250, 10) and (250, -250, -250) is (0, 0, -120).
    EXPECT_EQ(track.sampledPosition, (core::Vec3{0, 0, -120}));

    std::vector<AnimalSnapshotRecord> animals;
    ASSERT_TRUE(parseAnimalSnapshotBatch(
        bytes({header(10), f32(1.0f), u16(1), animalRecord(3, 0, -far, 0, far, 0, 1, 1, 0, 0)}), time, animals));
    ASSERT_EQ(animals.size(), 1u);
    EXPECT_EQ(animals[0].x, -250.0f);
    EXPECT_EQ(animals[0].z, 250.0f);

    // A death message: header, animal id 12, species 2, x, y and z, killer 99, tier 4 and loot
    // seed 1234.
    const Bytes died = bytes({header(13), u32(12), {2}, f32(far), f32(0.0f), f32(-far), u32(99), {4}, u32(1234)});
    AnimalDiedRecord record{};
    // The zero-initialized fixed record is filled from the built bytes, the form a queued death
    // takes.
    std::copy(died.begin(), died.end(), record.begin());
    const AnimalDiedFields fields = parseAnimalDied(record);
    // The death position is clamped to the same ±250 bound.
    EXPECT_EQ(fields.x, 250.0f);
    EXPECT_EQ(fields.z, -250.0f);
}

TEST(RemoteSnapshotRecords, AnimalDiedFieldsAtTheirOffsets) {
    const Bytes message = bytes({header(13), u32(12), {2}, f32(3.0f), f32(77.0f), f32(-4.0f), u32(99), {4}, u32(1234)});
    // The fields after the header add up to 4 + 1 + 12 + 4 + 1 + 4 = 26 bytes, so the header takes
    // the other 9, as in the snapshot batches (9 + 4 + 2 = 15).
    ASSERT_EQ(message.size(), 35u);
    AnimalDiedRecord record{};
    std::copy(message.begin(), message.end(), record.begin());
    const AnimalDiedFields fields = parseAnimalDied(record);
    EXPECT_EQ(fields.animalId, 12u);
    EXPECT_EQ(fields.species, 2);
    EXPECT_EQ(fields.x, 3.0f);
    EXPECT_EQ(fields.z, -4.0f);
    EXPECT_EQ(fields.killerId, 99u);
    EXPECT_EQ(fields.tier, 4);
    EXPECT_EQ(fields.lootSeed, 1234u);
}

} // namespace
} // namespace vendrel::quoravel::network
