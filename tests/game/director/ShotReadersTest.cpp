/*
 * Checks the detail readers that fill one director Shot from a parsed JSON object: camera
 * keyframes and orbits, cues, herds, the transition, titles and sounds. Each test parses a literal
 * with shotObject, hands it to one reader with a fresh Shot, and compares the fields that reader
 * wrote. The readers that return a string report the first fault they meet and return an empty
 * string on success. Many fields treat a value of the wrong JSON type as absent and keep their
 * default, down to integers written as 3.0 and booleans written as 1 or "yes".
 */
#include "game/director/ShotReaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace director = vendrel::quoravel::director;
namespace detail = director::detail;
namespace shared = vendrel::quoravel::shared;
using detail::Json;
using director::Shot;
using director::TransitionType;

namespace {

// The object check is a non-fatal expectation, so a literal that is not an object is reported, but
// its document is still returned to the reader under test.
Json shotObject(const std::string& text)
{
    Json doc = vendrel::quoravel::profiles::json_io::parseDocument(text);
    EXPECT_TRUE(doc.is_object()) << text;
    return doc;
}

void expectVec3(const vendrel::core::Vec3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// Keeps the times in stored order, so a case can show that given times are kept unsorted.
std::vector<float> times(const Shot& shot)
{
    std::vector<float> out;
    for (const auto& k : shot.keyframes) {
        out.push_back(k.t);
    }
    return out;
}

} // namespace

TEST(ShotCameraPath, KeyframesReadWithDefaultsAndSpreadWhenAnyTimeIsMissing)
{
    struct Case {
        const char* json;
        std::vector<float> expected;
    };
    // If even one keyframe lacks a numeric t, every time is replaced by an even spread from 0 to
    // 1. Three entries give steps of 1/2 and five give steps of 0.25, and the 0.9 in the first
    // case is dropped. Times are kept as given only when each entry has a number. A string t
    // counts as missing, non-object entries still make keyframes, and a keyframes object or an
    // absent key yields none.
    const Case cases[] = {
        {R"({"keyframes":[{},{"t":0.9},{}]})", {0.0f, 0.5f, 1.0f}},
        {R"({"keyframes":[{"t":0.7},{"t":0.2},{"t":1}]})", {0.7f, 0.2f, 1.0f}},
        {R"({"keyframes":[{"t":0.3}]})", {0.3f}},
        {R"({"keyframes":[{}]})", {0.0f}},
        {R"({"keyframes":[{"t":"0.5"},{"t":0.5}]})", {0.0f, 1.0f}},
        {R"({"keyframes":[1, 2, {"t":0.2}, 3, 4]})", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {R"({"keyframes":{"t":0.5}})", {}},
        {R"({})", {}},
    };
    for (const Case& c : cases) {
        Shot shot;
        detail::readCameraPath(shotObject(c.json), shot);
        EXPECT_EQ(times(shot), c.expected) << c.json;
    }

    // Position and lookAt need three numbers, so [1,2] and "x" fall back to the origin, and a
    // non-numeric fov falls back to 45.
    Shot shot;
    detail::readCameraPath(shotObject(R"({"keyframes":[{"position":[1,2,3],"lookAt":[4,5,6],"fov":30},
        {"position":[1,2],"lookAt":"x","fov":"wide"}]})"), shot);
    ASSERT_EQ(shot.keyframes.size(), 2u);
    expectVec3(shot.keyframes[0].position, 1, 2, 3);
    expectVec3(shot.keyframes[0].lookAt, 4, 5, 6);
    EXPECT_FLOAT_EQ(shot.keyframes[0].fov, 30.0f);
    expectVec3(shot.keyframes[1].position, 0, 0, 0);
    expectVec3(shot.keyframes[1].lookAt, 0, 0, 0);
    EXPECT_FLOAT_EQ(shot.keyframes[1].fov, 45.0f);
}

TEST(ShotCameraPath, OrbitExpandsIntoFifteenDegreeSteps)
{
    struct Case {
        const char* json;
        size_t keyframes;
    };
    // An orbit is cut into ceil(span / 15) steps, with at least one, and gets one keyframe more
    // than it has steps. So 10 degrees give two keyframes, 15.5 degrees give three, and an empty
    // span still gives two. Going from 90 down to 0 also makes six steps. An orbit that is not an
    // object gives no keyframes.
    const Case cases[] = {
        {R"({"orbit":{}})", 7},
        {R"({"orbit":{"fromDegrees":0,"toDegrees":10}})", 2},
        {R"({"orbit":{"fromDegrees":30,"toDegrees":30}})", 2},
        {R"({"orbit":{"fromDegrees":90,"toDegrees":0}})", 7},
        {R"({"orbit":{"fromDegrees":0,"toDegrees":15.5}})", 3},
        {R"({"orbit":[1]})", 0},
    };
    for (const Case& c : cases) {
        Shot shot;
        detail::readCameraPath(shotObject(c.json), shot);
        EXPECT_EQ(shot.keyframes.size(), c.keyframes) << c.json;
        if (!shot.keyframes.empty()) {
            EXPECT_FLOAT_EQ(shot.keyframes.front().t, 0.0f) << c.json;
            EXPECT_FLOAT_EQ(shot.keyframes.back().t, 1.0f) << c.json;
        }
    }

    // The default orbit starts on +x at (8, 2, 0) and ends on +z at radius 8 after six steps, so t
    // moves by 1/6 per keyframe.
    Shot shot;
    detail::readCameraPath(shotObject(R"({"orbit":{}})"), shot);
    EXPECT_FLOAT_EQ(shot.keyframes[1].t, 1.0f / 6.0f);
    expectVec3(shot.keyframes[0].position, 8, 2, 0);
    EXPECT_NEAR(shot.keyframes[6].position.x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(shot.keyframes[6].position.z, 8.0f);
    for (const auto& k : shot.keyframes) {
        expectVec3(k.lookAt, 0, 0, 0);
        EXPECT_FLOAT_EQ(k.fov, 45.0f);
    }

    // Swapped bounds walk the same arc backwards: from 90 the path starts on +z, with x near zero,
    // and ends on +x.
    Shot backwards;
    detail::readCameraPath(shotObject(R"({"orbit":{"fromDegrees":90,"toDegrees":0}})"), backwards);
    EXPECT_NEAR(backwards.keyframes.front().position.x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(backwards.keyframes.back().position.x, 8.0f);
}

TEST(ShotCameraPath, OrbitInterpolatesRadiusAndHeightAroundItsCentre)
{
    // Without toRadius or toHeight every keyframe keeps the same radius, and its height is added
    // to the centre's y, here 0 + 2.
    Shot keepRadius;
    detail::readCameraPath(shotObject(R"({"orbit":{"radius":12}})"), keepRadius);
    for (const auto& k : keepRadius.keyframes) {
        EXPECT_NEAR(std::hypot(k.position.x, k.position.z), 12.0f, 1e-4f);
        EXPECT_FLOAT_EQ(k.position.y, 2.0f);
    }

    // Radius and height move from their start to their to-values along the path. At 180 degrees
    // the first keyframe sits at x = 10 - 4 = 6 and y = 1 + 3 = 4. The last sits at x = 10 - 8 = 2
    // and y = 1 + 7 = 8.
    Shot shot;
    detail::readCameraPath(shotObject(R"({"orbit":{"center":[10,1,-5],"radius":4,"toRadius":8,
        "height":3,"toHeight":7,"fromDegrees":180,"toDegrees":180,"fov":60}})"), shot);
    ASSERT_EQ(shot.keyframes.size(), 2u);
    expectVec3(shot.keyframes[0].position, 6, 4, -5);
    EXPECT_FLOAT_EQ(shot.keyframes[1].position.x, 2.0f);
    EXPECT_FLOAT_EQ(shot.keyframes[1].position.y, 8.0f);
    expectVec3(shot.keyframes[1].lookAt, 10, 1, -5);
    EXPECT_FLOAT_EQ(shot.keyframes[1].fov, 60.0f);
}

TEST(ShotCameraPath, ListedKeyframesComeBeforeTheOrbit)
{
    Shot shot;
    detail::readCameraPath(shotObject(R"({"orbit":{"toDegrees":10},"keyframes":[{"position":[9,9,9]}]})"),
                           shot);
    // The listed keyframe is stored first and the orbit's two keyframes follow it, so the last one
    // is still at t = 1.
    ASSERT_EQ(shot.keyframes.size(), 3u);
    expectVec3(shot.keyframes[0].position, 9, 9, 9);
    EXPECT_FLOAT_EQ(shot.keyframes[2].t, 1.0f);
}

TEST(ShotCameraPath, HugeOrbitSpanIsCappedInsteadOfExhaustingMemory)
{
    // Spans of 1e9 degrees, and of -1e300 to 1e300, both stop at kMaxOrbitSteps steps, so the
    // count is that cap plus one.
    for (const char* json : {R"({"orbit":{"toDegrees":1e9}})", R"({"orbit":{"fromDegrees":-1e300,"toDegrees":1e300}})"}) {
        Shot shot;
        detail::readCameraPath(shotObject(json), shot);
        EXPECT_EQ(shot.keyframes.size(), static_cast<size_t>(detail::kMaxOrbitSteps + 1)) << json;
    }
}

TEST(ShotCues, ReadWithDefaultsKeysAndSkills)
{
    Shot shot;
    detail::readCues(shotObject(R"({"cues":[
        {},
        {"at":1.5,"hold":0.25,"moveTo":[1,2,3],"face":90,"skill":"core_actions.normal_shoot",
         "lightIntensity":4,"lightRange":6,"key":"w"},
        {"moveTo":"there","face":"left","lightIntensity":"x","skill":"","key":""},
        {"at":"2","hold":true,"moveTo":[1,2]}
    ]})"), shot);
    ASSERT_EQ(shot.cues.size(), 4u);

    const director::ShotCue& plain = shot.cues[0];
    EXPECT_FLOAT_EQ(plain.at, 0.0f);
    EXPECT_FLOAT_EQ(plain.hold, 0.0f);
    EXPECT_FALSE(plain.hasMoveTo);
    EXPECT_FALSE(plain.face.has_value());
    EXPECT_EQ(plain.skill, vendrel::quoravel::combat::SkillId{});
    EXPECT_FALSE(plain.lightIntensity.has_value());
    EXPECT_FALSE(plain.lightRange.has_value());
    EXPECT_EQ(plain.key, -1);

    const director::ShotCue& full = shot.cues[1];
    EXPECT_FLOAT_EQ(full.at, 1.5f);
    EXPECT_FLOAT_EQ(full.hold, 0.25f);
    EXPECT_TRUE(full.hasMoveTo);
    expectVec3(full.moveTo, 1, 2, 3);
    EXPECT_EQ(full.face, 90.0f);
    EXPECT_EQ(full.skill, vendrel::quoravel::combat::skillIdFromKey("core_actions.normal_shoot"));
    EXPECT_EQ(full.lightIntensity, 4.0f);
    EXPECT_EQ(full.lightRange, 6.0f);
    EXPECT_EQ(full.key, 119);

    // A moveTo of any type sets hasMoveTo and leaves the target at the origin when it is not three
    // numbers. A non-numeric face or light value stays unset. An empty skill gives the default
    // SkillId rather than a hash, and an empty key gives -1.
    const director::ShotCue& wrongTypes = shot.cues[2];
    EXPECT_TRUE(wrongTypes.hasMoveTo);
    expectVec3(wrongTypes.moveTo, 0, 0, 0);
    EXPECT_FALSE(wrongTypes.face.has_value());
    EXPECT_FALSE(wrongTypes.lightIntensity.has_value());
    EXPECT_EQ(wrongTypes.skill, vendrel::quoravel::combat::SkillId{});
    EXPECT_EQ(wrongTypes.key, -1);

    // A string at and a boolean hold fall back to 0, and a two-number moveTo still counts as
    // given.
    EXPECT_FLOAT_EQ(shot.cues[3].at, 0.0f);
    EXPECT_FLOAT_EQ(shot.cues[3].hold, 0.0f);
    EXPECT_TRUE(shot.cues[3].hasMoveTo);
}

TEST(ShotCues, KeyTextsMapToInputKeyCodes)
{
    struct Case {
        const char* key;
        int expected;
    };
    // A one-byte text gives its byte value, so "W" is 87 and a lone 0xFF byte gives 255. The names
    // shoot, space and run map to fixed codes. Names match case-sensitively, so "Shoot" gives -1
    // like an unknown name, and a two-byte text is not read as a single key.
    const Case cases[] = {
        {"w", 119}, {"shoot", 246}, {"space", 32}, {"run", 244}, {"W", 87},
        {"jump", -1}, {"\xC3\xA9", -1}, {"\xFF", 255}, {"Shoot", -1},
    };
    for (const Case& c : cases) {
        Json doc = Json::object();
        doc["cues"] = Json::array({Json{{"key", c.key}}});
        Shot shot;
        detail::readCues(doc, shot);
        ASSERT_EQ(shot.cues.size(), 1u);
        EXPECT_EQ(shot.cues[0].key, c.expected) << c.key;
    }
}

TEST(ShotCues, SkillIsTheFnv1aHashOfItsText)
{
    Shot shot;
    detail::readCues(shotObject(R"({"cues":[{"skill":"a"}]})"), shot);
    // The expected number is the 32-bit FNV-1a hash of the single byte a, which pins the hash used
    // for skill ids.
    EXPECT_EQ(static_cast<uint32_t>(shot.cues[0].skill), 0xE40C292Cu);
}

TEST(ShotHerds, ReadWithDefaultsAndSpecies)
{
    Shot shot;
    ASSERT_EQ(detail::readHerds(shotObject(R"({"herds":[
        {"species":"Buffalo"},
        {"species":"Rabbit","count":3,"center":[1,0,2],"spread":2,"ring":true,"chargeTo":[5,0,5],
         "speed":7,"scale":1.5},
        {"species":"Cow","count":3.0,"ring":1,"center":[4,4,4]}
    ]})"), shot), "");
    ASSERT_TRUE(shot.herds.has_value());
    ASSERT_EQ(shot.herds->size(), 3u);
    // A herd that gives only its species gets 8 animals at the origin, with spread 5, speed 5 and
    // scale 1.
    const auto& plain = (*shot.herds)[0];
    EXPECT_EQ(plain.species, shared::AnimalSpecies::Buffalo);
    EXPECT_EQ(plain.count, 8);
    expectVec3(plain.center, 0, 0, 0);
    EXPECT_FLOAT_EQ(plain.spread, 5.0f);
    EXPECT_FALSE(plain.ring);
    EXPECT_FLOAT_EQ(plain.speed, 5.0f);
    EXPECT_FLOAT_EQ(plain.scale, 1.0f);
    const auto& full = (*shot.herds)[1];
    EXPECT_EQ(full.species, shared::AnimalSpecies::Rabbit);
    EXPECT_EQ(full.count, 3);
    expectVec3(full.center, 1, 0, 2);
    EXPECT_TRUE(full.ring);
    expectVec3(full.chargeTo, 5, 0, 5);
    EXPECT_FLOAT_EQ(full.speed, 7.0f);
    EXPECT_FLOAT_EQ(full.scale, 1.5f);
    // A count of 3.0 is not taken as an integer and a ring of 1 is not taken as true, so the third
    // herd keeps 8 animals and no ring. Its chargeTo falls back to the herd's own centre.
    const auto& loose = (*shot.herds)[2];
    EXPECT_EQ(loose.count, 8);
    EXPECT_FALSE(loose.ring);
    expectVec3(loose.chargeTo, 4, 4, 4);
}

TEST(ShotHerds, GivenEmptyListIsEngagedAndAbsentListIsNot)
{
    // An empty list engages the optional with no herds. An absent key, an object or a string
    // leaves it disengaged, and none of these is an error.
    Shot empty;
    EXPECT_EQ(detail::readHerds(shotObject(R"({"herds":[]})"), empty), "");
    ASSERT_TRUE(empty.herds.has_value());
    EXPECT_TRUE(empty.herds->empty());

    for (const char* json : {R"({})", R"({"herds":{}})", R"({"herds":"Cow"})"}) {
        Shot shot;
        EXPECT_EQ(detail::readHerds(shotObject(json), shot), "") << json;
        EXPECT_FALSE(shot.herds.has_value()) << json;
    }
}

TEST(ShotHerds, ErrorsNameTheFirstFaultyHerd)
{
    struct Case {
        const char* json;
        const char* error;
    };
    // Species names match case-sensitively, and a missing or non-string species reports an empty
    // name. Herds are checked in list order and the first fault ends the read. So a zero count
    // ahead of the unknown Pig is what gets reported, while Pig placed first is reported before
    // the later zero count.
    const Case cases[] = {
        {R"({"herds":[{"species":"cow"}]})", "unknown animal species 'cow'"},
        {R"({"herds":[{}]})", "unknown animal species ''"},
        {R"({"herds":[{"species":3}]})", "unknown animal species ''"},
        {R"({"herds":[{"species":"Cow","count":0}]})", "a herd needs a count above zero"},
        {R"({"herds":[{"species":"Cow","count":-4}]})", "a herd needs a count above zero"},
        {R"({"herds":[{"species":"Boar","count":0},{"species":"Pig"}]})", "a herd needs a count above zero"},
        {R"({"herds":[{"species":"Pig"},{"species":"Boar","count":0}]})", "unknown animal species 'Pig'"},
    };
    for (const Case& c : cases) {
        Shot shot;
        EXPECT_EQ(detail::readHerds(shotObject(c.json), shot), c.error) << c.json;
    }
}

TEST(ShotTransitionReader, TypesDirectionsAndErrors)
{
    struct Case {
        const char* json;
        const char* error;
        TransitionType type;
        float seconds;
        bool leftward;
    };
    // An absent or non-object transition leaves a zero-second Cut going leftward. Only lowercase
    // type names are known. Direction "right" clears leftward, while "Right" leaves it set without
    // an error. Fields read before a failing check stay written, so the negative case keeps
    // seconds -1 and the missing type keeps 0.2.
    const Case cases[] = {
        {R"({})", "", TransitionType::Cut, 0.0f, true},
        {R"({"transition":"dissolve"})", "", TransitionType::Cut, 0.0f, true},
        {R"({"transition":{"type":"dissolve","seconds":0.1}})", "", TransitionType::Dissolve, 0.1f, true},
        {R"({"transition":{"type":"whip","seconds":0.2,"direction":"right"}})", "", TransitionType::Whip, 0.2f,
         false},
        {R"({"transition":{"type":"whip","direction":"Right"}})", "", TransitionType::Whip, 0.0f, true},
        {R"({"transition":{"type":"flash","seconds":0}})", "", TransitionType::Flash, 0.0f, true},
        {R"({"transition":{"type":"cut","seconds":-1}})", "a transition cannot last a negative time",
         TransitionType::Cut, -1.0f, true},
        {R"({"transition":{"seconds":0.2}})", "unknown transition type ''", TransitionType::Cut, 0.2f, true},
        {R"({"transition":{"type":"Dissolve"}})", "unknown transition type 'Dissolve'", TransitionType::Cut,
         0.0f, true},
    };
    for (const Case& c : cases) {
        Shot shot;
        EXPECT_EQ(detail::readTransition(shotObject(c.json), shot), c.error) << c.json;
        EXPECT_EQ(shot.transition.type, c.type) << c.json;
        EXPECT_FLOAT_EQ(shot.transition.seconds, c.seconds) << c.json;
        EXPECT_EQ(shot.transition.leftward, c.leftward) << c.json;
    }
}

TEST(ShotTitles, ReadWithDefaults)
{
    Shot shot;
    ASSERT_EQ(detail::readTitles(shotObject(R"({"titles":[
        {"text":"Hello"},
        {"text":"Tây Nguyên","at":1,"duration":3,"fadeIn":0.5,"fadeOut":0.6,"x":0.2,"y":0.8,"size":0.1,
         "spacing":2,"color":"#ff8800","glow":"0xFFFFFF@0.5","rise":0.3,"font":"assets/fonts/A-b.ttf"},
        {"text":"S","spacing":2.0}
    ]})"), shot), "");
    ASSERT_EQ(shot.titles.size(), 3u);
    // An unset title shows for 2 s with 0.4 s fades, centred at (0.5, 0.5) with size 0.06 and
    // colour white, and has no glow, rise or font.
    const director::TitleSpec& plain = shot.titles[0];
    EXPECT_EQ(plain.text, "Hello");
    EXPECT_FLOAT_EQ(plain.at, 0.0f);
    EXPECT_FLOAT_EQ(plain.duration, 2.0f);
    EXPECT_FLOAT_EQ(plain.fadeIn, 0.4f);
    EXPECT_FLOAT_EQ(plain.fadeOut, 0.4f);
    EXPECT_FLOAT_EQ(plain.x, 0.5f);
    EXPECT_FLOAT_EQ(plain.y, 0.5f);
    EXPECT_FLOAT_EQ(plain.size, 0.06f);
    EXPECT_EQ(plain.spacing, 0);
    EXPECT_EQ(plain.color, "white");
    EXPECT_EQ(plain.glow, "");
    EXPECT_FLOAT_EQ(plain.rise, 0.0f);
    EXPECT_EQ(plain.font, "");
    const director::TitleSpec& full = shot.titles[1];
    EXPECT_EQ(full.text, "Tây Nguyên");
    EXPECT_FLOAT_EQ(full.at, 1.0f);
    EXPECT_FLOAT_EQ(full.duration, 3.0f);
    EXPECT_FLOAT_EQ(full.fadeIn, 0.5f);
    EXPECT_FLOAT_EQ(full.fadeOut, 0.6f);
    EXPECT_FLOAT_EQ(full.x, 0.2f);
    EXPECT_FLOAT_EQ(full.y, 0.8f);
    EXPECT_FLOAT_EQ(full.size, 0.1f);
    EXPECT_EQ(full.spacing, 2);
    EXPECT_EQ(full.color, "#ff8800");
    EXPECT_EQ(full.glow, "0xFFFFFF@0.5");
    EXPECT_FLOAT_EQ(full.rise, 0.3f);
    EXPECT_EQ(full.font, "assets/fonts/A-b.ttf");
    // A spacing of 2.0 is not an integer, so it stays 0 as if it were missing.
    EXPECT_EQ(shot.titles[2].spacing, 0);
}

TEST(ShotTitles, ErrorsAndUnsafeColoursOrFonts)
{
    struct Case {
        const char* json;
        const char* error;
    };
    // A colour, glow or font is refused when it holds a colon, a quote, a double quote, a
    // backslash, a bracket, a percent sign, a semicolon or a comma, while # and @ pass. The first
    // faulty title in the list is the one reported.
    const Case cases[] = {
        {R"({"titles":[{}]})", "a title needs text"},
        {R"({"titles":[{"text":""}]})", "a title needs text"},
        {R"({"titles":[{"text":"A","duration":0}]})", "title 'A' needs a duration and a size above zero"},
        {R"({"titles":[{"text":"A","size":-0.1}]})", "title 'A' needs a duration and a size above zero"},
        {R"({"titles":[{"text":"A","glow":"white:0.5"}]})", "title 'A' has a color or font path ffmpeg cannot take"},
        {R"({"titles":[{"text":"A","color":"red'"}]})", "title 'A' has a color or font path ffmpeg cannot take"},
        {R"({"titles":[{"text":"A","font":"C:\\f.ttf"}]})", "title 'A' has a color or font path ffmpeg cannot take"},
        {R"({"titles":[{"text":"A","font":"f[0].ttf"}]})", "title 'A' has a color or font path ffmpeg cannot take"},
        {R"({"titles":[{"text":"A","font":"100%.ttf"}]})", "title 'A' has a color or font path ffmpeg cannot take"},
        {R"({"titles":[{"text":"A","color":"a;b"}]})", "title 'A' has a color or font path ffmpeg cannot take"},
        {R"({"titles":[{"text":"A","color":"a,b"}]})", "title 'A' has a color or font path ffmpeg cannot take"},
        {R"({"titles":[{"text":"A","color":"a\"b"}]})", "title 'A' has a color or font path ffmpeg cannot take"},
        {R"({"titles":[{"text":"A","duration":0},{"text":""}]})", "title 'A' needs a duration and a size above zero"},
        // The text itself reaches ffmpeg only through a file, so no character of it is refused.
        {R"({"titles":[{"text":"it's: $(rm -rf /); [x], 100%\\"}]})", ""},
        {R"({"titles":[{"text":"A","color":"white@0.5","glow":"#ff8800"}]})", ""},
    };
    for (const Case& c : cases) {
        Shot shot;
        EXPECT_EQ(detail::readTitles(shotObject(c.json), shot), c.error) << c.json;
    }
}

TEST(ShotSounds, ReadWithDefaults)
{
    Shot shot;
    ASSERT_EQ(detail::readSounds(shotObject(R"({"sounds":[
        {"file":"a.wav"},
        {"file":"sfx/b-c.mp3","at":1,"from":0.5,"duration":4,"gain":-3,"fadeIn":0.2,"fadeOut":1,"loop":true,
         "rate":1.25,"lowpass":800,"repeat":3,"every":1.5,"scatter":0.1,"gainScatter":2},
        {"file":"c.wav","loop":"yes","duration":"4","repeat":2.0}
    ]})"), shot), "");
    ASSERT_EQ(shot.sounds.size(), 3u);
    const director::SoundCue& plain = shot.sounds[0];
    EXPECT_EQ(plain.file, "a.wav");
    EXPECT_FLOAT_EQ(plain.at, 0.0f);
    EXPECT_FLOAT_EQ(plain.from, 0.0f);
    EXPECT_FALSE(plain.duration.has_value());
    EXPECT_FLOAT_EQ(plain.gain, 0.0f);
    EXPECT_FLOAT_EQ(plain.fadeIn, 0.0f);
    EXPECT_FLOAT_EQ(plain.fadeOut, 0.0f);
    EXPECT_FALSE(plain.loop);
    EXPECT_FLOAT_EQ(plain.rate, 1.0f);
    EXPECT_FLOAT_EQ(plain.lowpass, 0.0f);
    EXPECT_EQ(plain.repeat, 1);
    EXPECT_FLOAT_EQ(plain.every, 0.0f);
    EXPECT_FLOAT_EQ(plain.scatter, 0.0f);
    EXPECT_FLOAT_EQ(plain.gainScatter, 0.0f);
    const director::SoundCue& full = shot.sounds[1];
    EXPECT_FLOAT_EQ(full.at, 1.0f);
    EXPECT_FLOAT_EQ(full.from, 0.5f);
    EXPECT_EQ(full.duration, 4.0f);
    EXPECT_FLOAT_EQ(full.gain, -3.0f);
    EXPECT_FLOAT_EQ(full.fadeIn, 0.2f);
    EXPECT_FLOAT_EQ(full.fadeOut, 1.0f);
    EXPECT_TRUE(full.loop);
    EXPECT_FLOAT_EQ(full.rate, 1.25f);
    EXPECT_FLOAT_EQ(full.lowpass, 800.0f);
    EXPECT_EQ(full.repeat, 3);
    EXPECT_FLOAT_EQ(full.every, 1.5f);
    EXPECT_FLOAT_EQ(full.scatter, 0.1f);
    EXPECT_FLOAT_EQ(full.gainScatter, 2.0f);
    // A string loop, a string duration and a repeat of 2.0 are all taken as absent, so the third
    // cue has no loop, no duration and one repeat.
    const director::SoundCue& loose = shot.sounds[2];
    EXPECT_FALSE(loose.loop);
    EXPECT_FALSE(loose.duration.has_value());
    EXPECT_EQ(loose.repeat, 1);
}

TEST(ShotSounds, Errors)
{
    struct Case {
        const char* json;
        const char* error;
    };
    // A path such as C:\a.wav, or one with a quote and a semicolon, is refused. Rate and repeat
    // must be above zero, and loop or fadeOut need a duration. A string "true" is not a loop, so
    // it needs no duration.
    const Case cases[] = {
        {R"({"sounds":[{}]})", "a sound needs a file whose path ffmpeg can take"},
        {R"({"sounds":[{"file":"C:\\a.wav"}]})", "a sound needs a file whose path ffmpeg can take"},
        {R"({"sounds":[{"file":"a';b.wav"}]})", "a sound needs a file whose path ffmpeg can take"},
        {R"({"sounds":[{"file":"a.wav","rate":0,"repeat":2}]})", "sound 'a.wav' needs a rate and a repeat above zero"},
        {R"({"sounds":[{"file":"a.wav","repeat":0}]})", "sound 'a.wav' needs a rate and a repeat above zero"},
        {R"({"sounds":[{"file":"a.wav","loop":true}]})", "sound 'a.wav' needs a duration to loop or to fade out"},
        {R"({"sounds":[{"file":"a.wav","fadeOut":0.5}]})", "sound 'a.wav' needs a duration to loop or to fade out"},
        {R"({"sounds":[{"file":"a.wav","loop":true,"duration":2,"fadeOut":0.5}]})", ""},
        {R"({"sounds":[{"file":"a.wav","rate":0},{}]})", "sound 'a.wav' needs a rate and a repeat above zero"},
        {R"({"sounds":[{"file":"a.wav","loop":"true"}]})", ""},
    };
    for (const Case& c : cases) {
        Shot shot;
        EXPECT_EQ(detail::readSounds(shotObject(c.json), shot), c.error) << c.json;
    }
}
