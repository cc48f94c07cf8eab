/*
 * Checks the built-in player animation profile and the JSON reader and writer for character
 * animation profiles. parseCharacterAnimationProfile overlays onto an existing profile: it returns
 * false and changes nothing when the text is not exactly one JSON object. Otherwise it applies
 * only the fields that have the right key and kind, ignores the rest, and returns true.
 * Serialization must match a stored fixture byte for byte and must round-trip every field.
 */
#include "game/profiles/CharacterAnimationProfileJson.h"

#include "tests/game/profiles/ProfileTestFiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace vendrel::quoravel::profiles;

namespace {

// Indices into profile.states. The tests also use 2 for jump and 5 for hit.
constexpr std::size_t kRun = 1;
constexpr std::size_t kSwim = 3;
constexpr std::size_t kSkillCast = 7;

// Gives every state a distinct value in every field. The seed rises by 0.37 from 0.2, so the first
// state gets rate 0.57, blend -0.0057 and clip "clip 0.570000". The id holds quotes and non-ASCII
// UTF-8 bytes to exercise escaping. The round trip expects even the negative blend times back
// unchanged.
CharacterAnimationProfile everyAnimationFieldSet()
{
    CharacterAnimationProfile profile;
    profile.characterId = "h\xc3\xa0_\"quoted\"";
    float seed = 0.2f;
    for (CharacterAnimationState& state : profile.states) {
        seed += 0.37f;
        state.clip = "clip " + std::to_string(seed);
        state.playbackRate = seed;
        state.blendSeconds = -seed * 0.01f;
    }
    return profile;
}

} // namespace

TEST(CharacterAnimationProfile, BuiltInPlayerProfile)
{
    const CharacterAnimationProfile profile = buildDefaultPlayerAnimationProfile();
    EXPECT_EQ(profile.characterId, "player_default");
    EXPECT_EQ(profile.states[kSwim].clip, "swimming");
    EXPECT_EQ(profile.states[kSkillCast].clip, "draw_arrow");
    for (const CharacterAnimationState& state : profile.states) {
        EXPECT_EQ(state.playbackRate, 1.0f);
        EXPECT_EQ(state.blendSeconds, 0.15f);
    }
    // The serialized text is compared byte for byte with the fixture file, so any formatting
    // change breaks this test.
    EXPECT_EQ(serializeCharacterAnimationProfile(profile),
              test::readFixture("profiles/player_default_animation_profile.json"));
}

TEST(CharacterAnimationProfileJson, RoundTripReproducesEveryField)
{
    const CharacterAnimationProfile written = everyAnimationFieldSet();
    CharacterAnimationProfile read;
    ASSERT_TRUE(parseCharacterAnimationProfile(serializeCharacterAnimationProfile(written), read));
    EXPECT_EQ(read, written);
}

TEST(CharacterAnimationProfileJson, TextThatIsNotAnObjectChangesNothing)
{
    // The cases are empty text, an array, a number, a string, a trailing comment, two objects, and
    // an unterminated object. Each must be rejected with the profile untouched. "{}" is accepted
    // but changes nothing.
    const char* texts[] = {"",  "[]", "1", "\"player\"", "{\"characterId\": \"x\"} // note", "{\"characterId\": \"x\"} {}",
                           "{\"characterId\": \"x\""};
    for (const char* text : texts) {
        CharacterAnimationProfile profile = everyAnimationFieldSet();
        EXPECT_FALSE(parseCharacterAnimationProfile(text, profile)) << text;
        EXPECT_EQ(profile, everyAnimationFieldSet()) << text;
    }
    CharacterAnimationProfile profile = everyAnimationFieldSet();
    EXPECT_TRUE(parseCharacterAnimationProfile("{}", profile));
    EXPECT_EQ(profile, everyAnimationFieldSet());
}

TEST(CharacterAnimationProfileJson, OneRateChangesOnlyThatRate)
{
    CharacterAnimationProfile profile = buildDefaultPlayerAnimationProfile();
    // Only the named field of the named state changes; all other states and fields keep their
    // defaults.
    ASSERT_TRUE(parseCharacterAnimationProfile(R"({"states": {"run": {"playbackRate": 1.5}}})", profile));
    CharacterAnimationProfile expected = buildDefaultPlayerAnimationProfile();
    expected.states[kRun].playbackRate = 1.5f;
    EXPECT_EQ(profile, expected);
}

TEST(CharacterAnimationProfileJson, RateTakesAnyNumberAndNothingElse)
{
    struct Case {
        const char* value;
        float expected;
    };
    // Any number is taken, including 0 and negatives. A string, null or array leaves the default
    // 1.0, while the sibling clip in the same state is still applied.
    const Case cases[] = {{"2", 2.0f}, {"0", 0.0f}, {"-0.5", -0.5f}, {"\"2\"", 1.0f}, {"null", 1.0f}, {"[2]", 1.0f}};
    for (const Case& c : cases) {
        CharacterAnimationProfile profile = buildDefaultPlayerAnimationProfile();
        const std::string text = std::string(R"({"states": {"jump": {"playbackRate": )") + c.value +
                                 R"(, "clip": "leap"}}})";
        ASSERT_TRUE(parseCharacterAnimationProfile(text, profile)) << text;
        EXPECT_EQ(profile.states[2].playbackRate, c.expected) << c.value;
        EXPECT_EQ(profile.states[2].clip, "leap") << c.value;
    }
}

TEST(CharacterAnimationProfileJson, OnlyExactStateKeysInAnObjectCount)
{
    // The ignored cases are: states given as an array, a state given as a string, keys in the
    // wrong case or unknown, wrong value kinds, and state keys outside "states". Each still parses
    // successfully and leaves the defaults.
    const char* texts[] = {
        R"({"states": [{"clip": "x"}]})",
        R"({"states": {"idle": "breathe"}})",
        R"({"states": {"Idle": {"clip": "x"}, "swimming": {"clip": "x"}}})",
        R"({"states": {"run": {"clip": 5, "blendSeconds": false}}, "characterId": null})",
        R"({"State": {"run": {"clip": "x"}}, "idle": {"clip": "x"}})",
    };
    for (const char* text : texts) {
        CharacterAnimationProfile profile = buildDefaultPlayerAnimationProfile();
        EXPECT_TRUE(parseCharacterAnimationProfile(text, profile)) << text;
        EXPECT_EQ(profile, buildDefaultPlayerAnimationProfile()) << text;
    }
}

TEST(CharacterAnimationProfileJson, RepeatedStateKeyIsReadOnceWithItsLaterValue)
{
    CharacterAnimationProfile profile = buildDefaultPlayerAnimationProfile();
    // The later "hit" object replaces the earlier one whole. So the first object's blendSeconds of
    // 0.5 is lost, and the default 0.15 remains.
    ASSERT_TRUE(parseCharacterAnimationProfile(
        R"({"states": {"hit": {"clip": "first", "blendSeconds": 0.5}, "hit": {"clip": "second"}}})", profile));
    EXPECT_EQ(profile.states[5].clip, "second");
    EXPECT_EQ(profile.states[5].blendSeconds, 0.15f);
}

TEST(CharacterAnimationProfileJson, IdFromTheDocumentRenamesTheProfile)
{
    CharacterAnimationProfile profile = buildDefaultPlayerAnimationProfile();
    // An empty id is accepted and replaces the default; it is not treated as missing.
    ASSERT_TRUE(parseCharacterAnimationProfile(R"({"characterId": ""})", profile));
    EXPECT_EQ(profile.characterId, "");
    ASSERT_TRUE(parseCharacterAnimationProfile(R"({"characterId": "archer"})", profile));
    EXPECT_EQ(profile.characterId, "archer");
}

TEST(CharacterAnimationProfileJson, NonFiniteRateIsWrittenAsNullAndNotReadBack)
{
    // NaN and infinity serialize as null. Reading ignores null, so the rate stays at its default
    // of 1.0.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        CharacterAnimationProfile written = buildDefaultPlayerAnimationProfile();
        written.states[kRun].playbackRate = bad;
        const std::string text = serializeCharacterAnimationProfile(written);
        EXPECT_NE(text.find("\"playbackRate\": null"), std::string::npos);
        CharacterAnimationProfile read = buildDefaultPlayerAnimationProfile();
        ASSERT_TRUE(parseCharacterAnimationProfile(text, read));
        EXPECT_EQ(read, buildDefaultPlayerAnimationProfile());
    }
}
