/*
 * Checks the skill VFX profile's JSON reading and writing: the defaults, the default profile
 * printed exactly as a stored fixture, lossless round trips, and how the parser overlays a
 * document onto an existing profile. Parsing returns false and leaves the profile untouched when
 * the text is not a single JSON object. Otherwise it returns true and writes only the fields whose
 * key, container and value type all match, ignoring unknown or mistyped entries. Most tests start
 * from everySkillVfxFieldSet, whose values all differ from the defaults, so any field the parser
 * wrongly touches shows up in the whole-profile comparison.
 */
#include "game/profiles/SkillVfxProfileJson.h"

#include "tests/game/profiles/ProfileTestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace vendrel::quoravel;
using combat::SkillParticlePool;
using combat::SkillVfxPhase;
using combat::SkillVfxProfile;
using vendrel::core::Vec3;

namespace {

// Indexes phases by the enumerator's underlying value, so the enumerators must run from zero in
// the array's order; it returns a reference so tests can write through it.
combat::SkillPhaseVfx& phaseOf(SkillVfxProfile& profile, SkillVfxPhase phase)
{
    return profile.phases[static_cast<std::size_t>(phase)];
}

// Every field away from its default, with values that need all the printed digits.
SkillVfxProfile everySkillVfxFieldSet()
{
    SkillVfxProfile profile;
    profile.windupDurationSeconds = 0.35f;
    // seed grows by 1.37 per phase, so each phase gets distinct values and a phase swapped or
    // dropped on reading breaks equality.
    float seed = 0.1f;
    for (combat::SkillPhaseVfx& phase : profile.phases) {
        seed += 1.37f;
        phase.particles.enabled = true;
        phase.particles.pool = SkillParticlePool::Fire;
        // The int cast truncates: the first phase has seed 1.47, giving -3 + 1 = -2, and the
        // second has 2.84, giving -1, so negative counts are covered too.
        phase.particles.particlesPerEmission = -3 + static_cast<int>(seed);
        phase.particles.spreadSpeedMin = seed * 0.11f;
        phase.particles.spreadSpeedSpan = seed * 0.13f;
        phase.particles.riseSpeedMin = seed * 0.17f;
        phase.particles.riseSpeedSpan = seed * 0.19f;
        phase.particles.gravityScale = -seed;
        phase.particles.lifetimeMin = seed * 0.23f;
        // This value and endScale push magnitudes toward opposite ends of float's range, so the
        // writer must keep exponent form and full precision for the round trip to compare equal.
        phase.particles.lifetimeSpan = 1e-7f * seed;
        phase.particles.startScale = seed * 0.29f;
        phase.particles.endScale = 3e20f * seed;
        phase.light.enabled = true;
        phase.light.color = {seed * 0.31f, 0.2f, 1.0f / seed};
        phase.light.intensity = seed * 2.3f;
        phase.light.range = seed * 4.1f;
        phase.light.burstDurationSeconds = seed * 0.07f;
        phase.anchorOffset = {-seed, 0.3f, seed * 0.5f};
    }
    return profile;
}

} // namespace

TEST(SkillVfxProfile, DefaultIsQuiet)
{
    const SkillVfxProfile profile;
    // These exact defaults are what the stored fixture below is printed from, so changing one also
    // changes that file.
    EXPECT_EQ(profile.windupDurationSeconds, 1.2f);
    for (const combat::SkillPhaseVfx& phase : profile.phases) {
        EXPECT_FALSE(phase.particles.enabled);
        EXPECT_EQ(phase.particles.pool, SkillParticlePool::Glow);
        EXPECT_EQ(phase.particles.particlesPerEmission, 1);
        EXPECT_EQ(phase.particles.gravityScale, 1.0f);
        EXPECT_EQ(phase.particles.lifetimeMin, 0.0f);
        EXPECT_FALSE(phase.light.enabled);
        EXPECT_EQ(phase.light.color, (Vec3{1.0f, 1.0f, 1.0f}));
        EXPECT_EQ(phase.light.intensity, 0.0f);
        EXPECT_EQ(phase.anchorOffset, (Vec3{0.0f, 0.0f, 0.0f}));
    }
}

TEST(SkillVfxProfileJson, DefaultPrintsAsTheStoredFixture)
{
    // Byte-for-byte comparison: a change in key order, number format, indentation or the defaults
    // themselves needs the fixture file rewritten.
    EXPECT_EQ(profiles::serializeSkillVfxProfile(SkillVfxProfile{}),
              profiles::test::readFixture("profiles/skill_default.vfx.json"));
}

TEST(SkillVfxProfileJson, RoundTripReproducesEveryField)
{
    const SkillVfxProfile written = everySkillVfxFieldSet();
    SkillVfxProfile read;
    // Feeds the serializer's own output back in, so this checks that writing and reading agree
    // with each other rather than against a fixed format.
    ASSERT_TRUE(profiles::parseSkillVfxProfile(profiles::serializeSkillVfxProfile(written), read));
    EXPECT_EQ(read, written);
}

TEST(SkillVfxProfileJson, TextThatIsNotAnObjectChangesNothing)
{
    // Empty text, non-object JSON values, an unclosed object, trailing content after a complete
    // object, and a comment inside an object must all be rejected.
    const char* texts[] = {"", "[]", "1.5", "\"phases\"", "null", "{\"windupDurationSeconds\": 0.5",
                           "{\"windupDurationSeconds\": 0.5} {}", "{\"windupDurationSeconds\": 0.5 /* s */}"};
    for (const char* text : texts) {
        SkillVfxProfile profile = everySkillVfxFieldSet();
        EXPECT_FALSE(profiles::parseSkillVfxProfile(text, profile)) << text;
        // Comparing with a fresh everySkillVfxFieldSet shows that a failed parse writes nothing,
        // not even the windup that comes before the error in the text.
        EXPECT_EQ(profile, everySkillVfxFieldSet()) << text;
    }
}

TEST(SkillVfxProfileJson, WindupAloneChangesOnlyTheWindup)
{
    SkillVfxProfile profile = everySkillVfxFieldSet();
    // Overlay: only the named key changes, and every phase keeps its non-default values.
    ASSERT_TRUE(profiles::parseSkillVfxProfile(R"({"windupDurationSeconds": 0.5})", profile));
    SkillVfxProfile expected = everySkillVfxFieldSet();
    expected.windupDurationSeconds = 0.5f;
    EXPECT_EQ(profile, expected);

    // An integer literal is accepted for a float field.
    ASSERT_TRUE(profiles::parseSkillVfxProfile(R"({"windupDurationSeconds": 2})", profile));
    EXPECT_EQ(profile.windupDurationSeconds, 2.0f);
    // The string value is ignored, leaving 2 from the previous parse, and the unknown key does not
    // make the parse fail.
    ASSERT_TRUE(profiles::parseSkillVfxProfile(R"({"windupDurationSeconds": "3", "extra": 1})", profile));
    EXPECT_EQ(profile.windupDurationSeconds, 2.0f);
}

TEST(SkillVfxProfileJson, PoolTakesOnlyItsExactTexts)
{
    struct Case {
        const char* value;
        SkillParticlePool expected;
    };
    // Only the exact lowercase name selects Fire; case changes, padding, a number and empty text
    // all come out as Glow.
    const Case cases[] = {
        {"\"fire\"", SkillParticlePool::Fire}, {"\"Fire\"", SkillParticlePool::Glow},
        {"\"FIRE\"", SkillParticlePool::Glow}, {"\" fire\"", SkillParticlePool::Glow},
        {"1", SkillParticlePool::Glow},        {"\"\"", SkillParticlePool::Glow},
    };
    for (const Case& c : cases) {
        // Each case starts from the default Glow, so a Glow result here cannot tell an ignored
        // value from a reset; the check after the loop shows that "glow" itself is read.
        SkillVfxProfile profile;
        const std::string text =
            std::string(R"({"phases": {"impact": {"particles": {"pool": )") + c.value + "}}}}";
        ASSERT_TRUE(profiles::parseSkillVfxProfile(text, profile)) << text;
        EXPECT_EQ(phaseOf(profile, SkillVfxPhase::Impact).particles.pool, c.expected) << c.value;
    }
    SkillVfxProfile profile;
    phaseOf(profile, SkillVfxPhase::Windup).particles.pool = SkillParticlePool::Fire;
    ASSERT_TRUE(profiles::parseSkillVfxProfile(R"({"phases": {"windup": {"particles": {"pool": "glow"}}}})", profile));
    EXPECT_EQ(phaseOf(profile, SkillVfxPhase::Windup).particles.pool, SkillParticlePool::Glow);
}

TEST(SkillVfxProfileJson, ParticleCountTakesOnlyIntegers)
{
    struct Case {
        const char* value;
        int expected;
    };
    // A count beyond the particle pool's 10000 could never be emitted but would still cost random
    // draws per particle each emission: it is read as the pool's cap.
    const Case cases[] = {{"12", 12},       {"12.0", 1},      {"1.2e1", 1},          {"-4", -4},
                          {"\"12\"", 1},     {"10000", 10000}, {"10001", 10000},      {"2147483647", 10000}};
    // Floats, even whole-valued ones such as 12.0 and 1.2e1, and strings are ignored, leaving the
    // default 1. Negatives pass through unchanged, while values above 10000 are cut to 10000.
    for (const Case& c : cases) {
        SkillVfxProfile profile;
        const std::string text =
            std::string(R"({"phases": {"flight": {"particles": {"particlesPerEmission": )") + c.value + "}}}}";
        ASSERT_TRUE(profiles::parseSkillVfxProfile(text, profile)) << text;
        EXPECT_EQ(phaseOf(profile, SkillVfxPhase::Flight).particles.particlesPerEmission, c.expected) << c.value;
    }
}

TEST(SkillVfxProfileJson, PhaseOverlayTouchesOnlyNamedFields)
{
    SkillVfxProfile profile;
    // release sets five fields, while impact holds only mistyped values. cast is not a phase key,
    // and Impact differs from impact only in case, so neither matches. The mistyped gravityScale
    // must not stop the other release fields from being read.
    const char* text = R"({
      "phases": {
        "release": {
          "particles": {"enabled": true, "lifetimeSpan": 0.25, "gravityScale": "heavy"},
          "light": {"color": [1, 0.5, 0], "range": 6},
          "anchorOffset": [0, 1.5, 0]
        },
        "impact": {"anchorOffset": [0, "1", 0], "light": true, "particles": [1]},
        "cast": {"anchorOffset": [5, 5, 5]},
        "Impact": {"anchorOffset": [6, 6, 6]}
      }
    })";
    ASSERT_TRUE(profiles::parseSkillVfxProfile(text, profile));

    // Built from defaults with only the release fields whose types match.
    SkillVfxProfile expected;
    combat::SkillPhaseVfx& release = phaseOf(expected, SkillVfxPhase::Release);
    release.particles.enabled = true;
    release.particles.lifetimeSpan = 0.25f;
    release.light.color = {1.0f, 0.5f, 0.0f};
    release.light.range = 6.0f;
    release.anchorOffset = {0.0f, 1.5f, 0.0f};
    EXPECT_EQ(profile, expected);
}

TEST(SkillVfxProfileJson, ContainersOfTheWrongKindContributeNothing)
{
    // Phases as an array, a phase as a string, light as an array, and phases as null: the parse
    // still succeeds, but nothing is written.
    const char* texts[] = {
        R"({"phases": [{"particles": {"enabled": true}}]})",
        R"({"phases": {"windup": "loud"}})",
        R"({"phases": {"windup": {"light": [true, [1, 0, 0], 3, 4, 5]}}})",
        R"({"phases": null})",
    };
    for (const char* text : texts) {
        SkillVfxProfile profile;
        EXPECT_TRUE(profiles::parseSkillVfxProfile(text, profile)) << text;
        EXPECT_EQ(profile, SkillVfxProfile{}) << text;
    }
}

TEST(SkillVfxProfileJson, ParticleWriterNamesThePool)
{
    combat::SkillParticleEmission emission;
    emission.pool = SkillParticlePool::Fire;
    emission.particlesPerEmission = 7;
    // OrderedJson keeps insertion order, so the first and last elements show the writer's first
    // and last keys.
    const profiles::json_io::OrderedJson object = profiles::json_io::writeSkillParticles(emission);
    EXPECT_EQ(object.at("pool"), "fire");
    // The count must be written as an integer for the reader to take it back. gravityScale, left
    // at its default 1.0, must still be written as a float.
    EXPECT_TRUE(object.at("particlesPerEmission").is_number_integer());
    EXPECT_TRUE(object.at("gravityScale").is_number_float());
    EXPECT_EQ(object.begin().key(), "enabled");
    EXPECT_EQ((--object.end()).key(), "endScale");
}
