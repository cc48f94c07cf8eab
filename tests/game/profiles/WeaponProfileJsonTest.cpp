/*
 * Checks the weapon profile's defaults, the built-in bow printed exactly as a stored fixture,
 * round trips, and how parseWeaponProfile overlays a JSON document onto an existing profile. Text
 * that is not a single JSON object is rejected and leaves the profile untouched. A valid object
 * changes only the fields whose key, container and type match exactly. Most overlay tests start
 * from buildDefaultBowProfile and compare the whole profile with a copy changed by hand, so any
 * stray write fails the check.
 */
#include "game/profiles/WeaponProfileJson.h"

#include "tests/game/profiles/ProfileTestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace vendrel::quoravel;
using profiles::WeaponProfile;
using vendrel::core::Vec3;

namespace {

// Slots in WeaponProfile::attachments, read through the JSON keys idle, aiming and collect.
constexpr std::size_t kIdle = 0;
constexpr std::size_t kAiming = 1;
constexpr std::size_t kCollect = 2;
// Slots in drawGlow.anchors, keyed bowGrip, arrowTip and arrowNock in JSON.
constexpr std::size_t kBowGrip = 0;
constexpr std::size_t kArrowTip = 1;
constexpr std::size_t kArrowNock = 2;

WeaponProfile everyWeaponFieldSet()
{
    WeaponProfile profile;
    // The non-ASCII byte sequence in the id checks that the writer and reader carry these bytes
    // through unchanged.
    profile.weaponId = "longbow_\xe1\xbb\x87";
    float seed = 0.3f;
    for (profiles::WeaponAttachmentPose& pose : profile.attachments) {
        // Each pose and each anchor gets its own seed step, so values never repeat across slots
        // and a swapped slot breaks equality.
        seed += 0.71f;
        pose.bowGripOffset = {seed, -seed * 0.3f, seed * 0.07f};
        pose.bowGripRotateZRadians = seed * 1.1f;
        pose.bowGripRotateXRadians = seed * 1.3f;
        pose.bowGripRotateYRadians = seed * 1.7f;
        pose.arrowHandOffset = {seed * 0.9f, 0.01f, -seed};
        pose.arrowHandRotateYRadians = -seed;
    }
    // Aggregate order is speed, damage, spawnOffset, targetOffset, as the default checks below
    // confirm.
    profile.projectile = {47.5f, 12.25f, {0.1f, 1.3f, -0.2f}, {0.0f, 0.75f, 0.05f}};
    for (profiles::BowDrawGlowPoint& point : profile.drawGlow.anchors) {
        seed += 0.53f;
        // Flipping each boolean away from that anchor's default makes sure both true and false are
        // written and read back.
        point.enabled = !point.enabled;
        point.localOffset = {seed, seed * 0.5f, -seed};
        point.particles.pool = combat::SkillParticlePool::Fire;
        point.particles.particlesPerEmission = static_cast<int>(seed * 3);
        point.particles.riseSpeedMin = seed * 0.4f;
        point.particles.endScale = seed * 0.01f;
        point.light.enabled = !point.light.enabled;
        point.light.color = {seed * 0.1f, 0.3f, 0.7f};
        point.light.burstDurationSeconds = seed * 0.2f;
    }
    return profile;
}

} // namespace

TEST(WeaponProfile, DefaultHoldsTheIdlePoseEverywhereAndTheTunedGlow)
{
    // WeaponProfile{} is not the built-in bow: its id is empty, and every attachment slot holds
    // the same pose values.
    const WeaponProfile profile;
    EXPECT_EQ(profile.weaponId, "");
    for (const profiles::WeaponAttachmentPose& pose : profile.attachments) {
        EXPECT_EQ(pose.bowGripOffset, (Vec3{0.035f, 0.0762f, 0.0162f}));
        EXPECT_EQ(pose.bowGripRotateZRadians, 1.5708f);
        EXPECT_EQ(pose.bowGripRotateXRadians, -1.5708f);
        EXPECT_EQ(pose.bowGripRotateYRadians, -2.2002f);
        EXPECT_EQ(pose.arrowHandOffset, (Vec3{0.0f, 0.1f, -0.1242f}));
        EXPECT_EQ(pose.arrowHandRotateYRadians, -0.3328f);
    }
    EXPECT_EQ(profile.projectile.speed, 30.0f);
    EXPECT_EQ(profile.projectile.damage, 10.0f);
    EXPECT_EQ(profile.projectile.spawnOffset, (Vec3{0.0f, 1.2f, 0.0f}));
    EXPECT_EQ(profile.projectile.targetOffset, (Vec3{0.0f, 0.5f, 0.0f}));

    // Bow grip and arrow tip share identical particle and light settings. The arrow nock is
    // enabled, with particles, but keeps a default light.
    const auto& anchors = profile.drawGlow.anchors;
    EXPECT_EQ(anchors[kArrowTip].localOffset, (Vec3{0.0f, 0.88f, 0.0f}));
    EXPECT_EQ(anchors[kBowGrip].particles, anchors[kArrowTip].particles);
    EXPECT_EQ(anchors[kBowGrip].light, anchors[kArrowTip].light);
    EXPECT_EQ(anchors[kBowGrip].light.color, (Vec3{0.2f, 0.8f, 1.0f}));
    EXPECT_EQ(anchors[kBowGrip].particles.gravityScale, 0.0f);
    EXPECT_TRUE(anchors[kArrowNock].enabled);
    EXPECT_TRUE(anchors[kArrowNock].particles.enabled);
    EXPECT_EQ(anchors[kArrowNock].particles.startScale, 0.22f);
    EXPECT_EQ(anchors[kArrowNock].light, combat::SkillPhaseLight{});
}

TEST(WeaponProfileJson, BuiltInBowPrintsAsTheStoredFixture)
{
    // Byte-for-byte against the fixture, so a change to tuned values or output layout needs the
    // file rewritten.
    EXPECT_EQ(profiles::serializeWeaponProfile(profiles::buildDefaultBowProfile()),
              profiles::test::readFixture("profiles/bow_default.json"));
}

TEST(WeaponProfileJson, RoundTripsReproduceEveryField)
{
    WeaponProfile read;
    // read is reused, so the second parse overlays onto the bow. Equality with written still holds
    // because the serializer emits every field.
    ASSERT_TRUE(profiles::parseWeaponProfile(profiles::serializeWeaponProfile(profiles::buildDefaultBowProfile()), read));
    EXPECT_EQ(read, profiles::buildDefaultBowProfile());

    const WeaponProfile written = everyWeaponFieldSet();
    ASSERT_TRUE(profiles::parseWeaponProfile(profiles::serializeWeaponProfile(written), read));
    EXPECT_EQ(read, written);
}

TEST(WeaponProfileJson, TextThatIsNotAnObjectChangesNothing)
{
    // A trailing comma, a trailing array after an object, and a leading line comment are rejected
    // along with non-objects.
    const char* texts[] = {"", "[{\"weaponId\": \"x\"}]", "7", "{\"weaponId\": \"x\",}", "{} []",
                           "// bow\n{\"weaponId\": \"x\"}"};
    for (const char* text : texts) {
        WeaponProfile profile = everyWeaponFieldSet();
        EXPECT_FALSE(profiles::parseWeaponProfile(text, profile)) << text;
        EXPECT_EQ(profile, everyWeaponFieldSet()) << text;
    }
}

TEST(WeaponProfileJson, SpeedAloneChangesOnlyTheSpeed)
{
    WeaponProfile profile = profiles::buildDefaultBowProfile();
    // An integer overlay on the built-in bow changes the speed alone.
    ASSERT_TRUE(profiles::parseWeaponProfile(R"({"projectile": {"speed": 45}})", profile));
    WeaponProfile expected = profiles::buildDefaultBowProfile();
    expected.projectile.speed = 45.0f;
    EXPECT_EQ(profile, expected);
}

TEST(WeaponProfileJson, GripOffsetNeedsThreeNumbers)
{
    struct Case {
        const char* value;
        bool taken;
    };
    // Exactly three numbers are needed. A short, long or mixed array leaves the whole offset
    // unchanged instead of writing part of it, and the parse still succeeds.
    const Case cases[] = {{"[1, 2]", false}, {"[1, 2, 3, 4]", false}, {"[1, \"2\", 3]", false}, {"[1, 2, 3]", true}};
    for (const Case& c : cases) {
        WeaponProfile profile = profiles::buildDefaultBowProfile();
        const std::string text = std::string(R"({"attachments": {"aiming": {"bowGripOffset": )") + c.value + "}}}";
        ASSERT_TRUE(profiles::parseWeaponProfile(text, profile)) << text;
        // Cases that are not taken must keep the built-in bow's tuned aiming offset.
        const Vec3 expected = c.taken ? Vec3{1.0f, 2.0f, 3.0f} : bow_attachment_tuned_values::kAimingBowGripOffset;
        EXPECT_EQ(profile.attachments[kAiming].bowGripOffset, expected) << c.value;
    }
}

TEST(WeaponProfileJson, GripAnglesMapByKeyWhateverTheOrder)
{
    WeaponProfile profile = profiles::buildDefaultBowProfile();
    // Keys are listed Z, Y, X to show that values are matched by name, not by position.
    ASSERT_TRUE(profiles::parseWeaponProfile(R"({"attachments": {"collect": {
        "bowGripRotateZRadians": 3, "bowGripRotateYRadians": 2, "bowGripRotateXRadians": 1}}})",
                                             profile));
    EXPECT_EQ(profile.attachments[kCollect].bowGripRotateXRadians, 1.0f);
    EXPECT_EQ(profile.attachments[kCollect].bowGripRotateYRadians, 2.0f);
    EXPECT_EQ(profile.attachments[kCollect].bowGripRotateZRadians, 3.0f);
    // Only the named slot changes; the idle pose still equals the built-in one.
    EXPECT_EQ(profile.attachments[kIdle], profiles::buildDefaultBowProfile().attachments[kIdle]);

    const std::string text = profiles::serializeWeaponProfile(profile);
    // find returns the first match, which is in the first pose written, so this checks that the
    // writer emits X, Y, Z in that order whatever order they were read in.
    const auto x = text.find("\"bowGripRotateXRadians\"");
    const auto y = text.find("\"bowGripRotateYRadians\"");
    const auto z = text.find("\"bowGripRotateZRadians\"");
    EXPECT_LT(x, y);
    EXPECT_LT(y, z);
}

TEST(WeaponProfileJson, GlowSwitchTakesOnlyABoolean)
{
    WeaponProfile profile = profiles::buildDefaultBowProfile();
    // Three ways of saying off, but only the JSON boolean is read; 0 and the string are ignored,
    // so only the bow grip anchor changes.
    ASSERT_TRUE(profiles::parseWeaponProfile(
        R"({"drawGlow": {"bowGrip": {"enabled": false}, "arrowTip": {"enabled": 0}, "arrowNock": {"enabled": "false"}}})",
        profile));
    WeaponProfile expected = profiles::buildDefaultBowProfile();
    expected.drawGlow.anchors[kBowGrip].enabled = false;
    EXPECT_EQ(profile, expected);
}

TEST(WeaponProfileJson, AnchorParticlesAndLightOverlayField)
{
    WeaponProfile profile = profiles::buildDefaultBowProfile();
    // 3.0 is a float and is ignored for the integer count, and "far" is ignored for range. The
    // other named fields overlay onto the nock's defaults.
    ASSERT_TRUE(profiles::parseWeaponProfile(R"({"drawGlow": {"arrowNock": {
        "particles": {"pool": "fire", "particlesPerEmission": 3.0},
        "light": {"enabled": true, "color": [1, 0, 0], "range": "far"},
        "localOffset": [0, 0, -0.5]}}})",
                                             profile));
    WeaponProfile expected = profiles::buildDefaultBowProfile();
    profiles::BowDrawGlowPoint& nock = expected.drawGlow.anchors[kArrowNock];
    nock.particles.pool = combat::SkillParticlePool::Fire;
    nock.light.enabled = true;
    nock.light.color = {1.0f, 0.0f, 0.0f};
    nock.localOffset = {0.0f, 0.0f, -0.5f};
    EXPECT_EQ(profile, expected);
}

TEST(WeaponProfileJson, UnknownKeysAndWrongContainersContributeNothing)
{
    // Keys are case-sensitive and containers must be objects. Projectile fields are not read from
    // the top level, and a numeric weaponId is ignored. Each text still parses.
    const char* texts[] = {
        R"({"attachments": {"Aiming": {"arrowHandRotateYRadians": 9}}})",
        R"({"attachments": [{"arrowHandRotateYRadians": 9}]})",
        R"({"attachments": {"idle": "drawn"}})",
        R"({"projectile": [45, 10]})",
        R"({"drawGlow": {"BowGrip": {"enabled": false}, "arrowTip": [false]}})",
        R"({"drawGlow": true, "weaponId": 12, "speed": 45})",
    };
    for (const char* text : texts) {
        WeaponProfile profile = profiles::buildDefaultBowProfile();
        EXPECT_TRUE(profiles::parseWeaponProfile(text, profile)) << text;
        EXPECT_EQ(profile, profiles::buildDefaultBowProfile()) << text;
    }
}

TEST(WeaponProfileJson, IdFromTheDocumentRenamesTheProfile)
{
    WeaponProfile profile = profiles::buildDefaultBowProfile();
    ASSERT_TRUE(profiles::parseWeaponProfile(R"({"weaponId": "bow_\u00e9lite", "projectile": {"damage": 14}})",
                                             profile));
    EXPECT_EQ(profile.weaponId, "bow_\xc3\xa9lite");
    // The id and the other fields in one document are applied together.
    EXPECT_EQ(profile.projectile.damage, 14.0f);
    EXPECT_NE(profiles::serializeWeaponProfile(profile).find("\"bow_\xc3\xa9lite\""), std::string::npos);
}
