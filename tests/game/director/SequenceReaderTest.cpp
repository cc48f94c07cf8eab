/*
 * Tests the sequence reader on JSON texts built in place and on a data file. It covers the
 * defaults a minimal sequence gets, every member of a full file, the exact error text for each
 * rejected input, inputs that are accepted or quietly fall back, and the transition length limits.
 * It also checks how shotStartSeconds places shots on the timeline. The last test drives
 * readLaunchRequest through a lookup function over a map instead of the process environment, so
 * each case sees only its own variables. withShot and withShots wrap members into a complete
 * sequence object.
 */
#include "game/director/SequenceReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace director = vendrel::quoravel::director;
namespace detail = director::detail;
namespace shared = vendrel::quoravel::shared;
using director::Sequence;
using director::SequenceLoadResult;
using director::Shot;
using director::TransitionType;

namespace {

// Data files are read from VENDREL_TEST_DATA when it is set, else from tests/data relative to the
// working directory, in both cases under the director subfolder.
std::string dataPath(const std::string& name)
{
    const char* root = std::getenv("VENDREL_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/director/" + name;
}

// A sequence text holding the given top-level members and, unless they name "shots", one plain shot.
std::string withShot(const std::string& members)
{
    const std::string shot = R"({"name":"s","keyframes":[{}]})";
    // Members that already hold a shots list are only wrapped in braces. Otherwise one plain shot
    // is appended: withShot("") gives {"shots":[...]}, and the comma before shots is added only
    // when members is non-empty.
    if (members.find("\"shots\"") != std::string::npos) {
        return "{" + members + "}";
    }
    return "{" + members + (members.empty() ? "" : ",") + "\"shots\":[" + shot + "]}";
}

// A sequence text with these shot objects.
std::string withShots(const std::string& shots, const std::string& output = "")
{
    // The output member, when given, is raw JSON placed before shots: withShots("{}",
    // "{\"fps\":10}") gives {"output":{"fps":10},"shots":[{}]}.
    return "{" + (output.empty() ? std::string() : "\"output\":" + output + ",") + "\"shots\":[" + shots + "]}";
}

} // namespace

TEST(SequenceReader, MinimalSequenceHoldsEveryDefault)
{
    // Only the keyframe position is set, so z reads 3 and every other value checked below is a
    // default.
    const SequenceLoadResult result = director::parseSequence(withShots(R"({"keyframes":[{"position":[1,2,3]}]})"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.error, "");
    const Sequence& s = result.sequence;
    EXPECT_EQ(s.output.width, 1920);
    EXPECT_EQ(s.output.height, 1080);
    EXPECT_EQ(s.output.fps, 60);
    EXPECT_EQ(s.output.supersample, 1);
    EXPECT_EQ(s.output.subframes, 1);
    EXPECT_FLOAT_EQ(s.output.shutterDegrees, 180.0f);
    EXPECT_FLOAT_EQ(s.output.letterbox, 0.0f);
    // When the member is absent, colorGradePreset has no value at all; a present member of the
    // wrong type gives 0 instead, as LooseMemberTypesFallBackQuietly shows.
    EXPECT_FALSE(s.colorGradePreset.has_value());
    EXPECT_TRUE(s.playerAura);
    EXPECT_FLOAT_EQ(s.settleSeconds, 2.0f);
    EXPECT_TRUE(s.npcs);
    EXPECT_FLOAT_EQ(s.loudness, -14.0f);
    EXPECT_EQ(s.watermark.image, "");
    EXPECT_FLOAT_EQ(s.watermark.height, 0.08f);
    EXPECT_FLOAT_EQ(s.watermark.margin, 0.028f);
    EXPECT_FLOAT_EQ(s.watermark.opacity, 0.6f);
    EXPECT_EQ(s.titleFont, "assets/fonts/NotoSans-Regular.ttf");

    ASSERT_EQ(s.shots.size(), 1u);
    const Shot& shot = s.shots[0];
    EXPECT_EQ(shot.name, "");
    EXPECT_FALSE(shot.town.has_value());
    EXPECT_FLOAT_EQ(shot.duration, 3.0f);
    EXPECT_FLOAT_EQ(shot.preroll, 0.0f);
    EXPECT_FALSE(shot.anchorPlayer);
    EXPECT_FLOAT_EQ(shot.heading, 0.0f);
    EXPECT_FALSE(shot.playerStart.has_value());
    EXPECT_EQ(shot.easing, director::Easing::Linear);
    ASSERT_EQ(shot.keyframes.size(), 1u);
    EXPECT_FLOAT_EQ(shot.keyframes[0].t, 0.0f);
    EXPECT_FLOAT_EQ(shot.keyframes[0].position.z, 3.0f);
    EXPECT_FLOAT_EQ(shot.keyframes[0].lookAt.x, 0.0f);
    EXPECT_FLOAT_EQ(shot.keyframes[0].fov, 45.0f);
    EXPECT_FALSE(shot.timeOfDay.has_value());
    EXPECT_FALSE(shot.timeOfDayTo.has_value());
    EXPECT_FALSE(shot.weather.has_value());
    EXPECT_FALSE(shot.rainDrops.has_value());
    EXPECT_FLOAT_EQ(shot.rainRadius, 14.0f);
    EXPECT_TRUE(shot.lightningAt.empty());
    EXPECT_FLOAT_EQ(shot.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(shot.fadeIn, 0.0f);
    EXPECT_FLOAT_EQ(shot.fadeOut, 0.0f);
    EXPECT_FLOAT_EQ(shot.handheld, 0.0f);
    EXPECT_TRUE(shot.cues.empty());
    EXPECT_FALSE(shot.herds.has_value());
    EXPECT_EQ(shot.transition.type, TransitionType::Cut);
    EXPECT_FLOAT_EQ(shot.transition.seconds, 0.0f);
    EXPECT_TRUE(shot.transition.leftward);
    EXPECT_FLOAT_EQ(shot.exposure, 1.0f);
    EXPECT_TRUE(shot.titles.empty());
    EXPECT_TRUE(shot.sounds.empty());
    EXPECT_FALSE(shot.hidesWatermark);
}

TEST(SequenceReader, FullFileReadsEveryMember)
{
    // Goes through loadSequenceFile, so opening the file and parsing it are both covered; the
    // expected values mirror full_sequence.json.
    const SequenceLoadResult result = director::loadSequenceFile(dataPath("full_sequence.json"));
    ASSERT_TRUE(result.ok) << result.error;
    const Sequence& s = result.sequence;
    EXPECT_EQ(s.output.width, 1280);
    EXPECT_EQ(s.output.height, 720);
    EXPECT_EQ(s.output.fps, 30);
    EXPECT_EQ(s.output.supersample, 2);
    EXPECT_EQ(s.output.subframes, 4);
    EXPECT_FLOAT_EQ(s.output.shutterDegrees, 90.0f);
    EXPECT_FLOAT_EQ(s.output.letterbox, 2.39f);
    EXPECT_EQ(s.colorGradePreset, 3);
    EXPECT_FLOAT_EQ(s.settleSeconds, 1.5f);
    EXPECT_FALSE(s.playerAura);
    EXPECT_FALSE(s.npcs);
    EXPECT_FLOAT_EQ(s.loudness, -16.0f);
    EXPECT_EQ(s.titleFont, "assets/fonts/Title-Bold.ttf");
    EXPECT_EQ(s.watermark.image, "assets/textures/ui/logo.png");
    EXPECT_FLOAT_EQ(s.watermark.height, 0.1f);
    EXPECT_FLOAT_EQ(s.watermark.margin, 0.02f);
    EXPECT_FLOAT_EQ(s.watermark.opacity, 0.8f);

    ASSERT_EQ(s.shots.size(), 2u);
    const Shot& a = s.shots[0];
    EXPECT_EQ(a.name, "arrival");
    EXPECT_EQ(a.town, shared::TownId::MistTown);
    EXPECT_FLOAT_EQ(a.duration, 4.0f);
    EXPECT_FLOAT_EQ(a.preroll, 1.0f);
    EXPECT_TRUE(a.anchorPlayer);
    EXPECT_FLOAT_EQ(a.heading, 45.0f);
    ASSERT_TRUE(a.playerStart.has_value());
    EXPECT_FLOAT_EQ(a.playerStart->x, 10.0f);
    EXPECT_FLOAT_EQ(a.playerStart->y, 0.4f);
    EXPECT_FLOAT_EQ(a.playerStart->z, -3.0f);
    EXPECT_EQ(a.easing, director::Easing::EaseInOut);
    // An optional compared with a plain float is only equal when it holds a value, so these lines
    // also require has_value.
    EXPECT_EQ(a.timeOfDay, 0.25f);
    EXPECT_EQ(a.timeOfDayTo, 0.35f);
    EXPECT_EQ(a.weather, 0.5f);
    EXPECT_EQ(a.rainDrops, 200);
    EXPECT_FLOAT_EQ(a.rainRadius, 14.0f);
    EXPECT_EQ(a.lightningAt, (std::vector<float>{1.5f, 3.0f}));
    EXPECT_FLOAT_EQ(a.timeScale, 0.5f);
    EXPECT_FLOAT_EQ(a.fadeIn, 0.5f);
    EXPECT_FLOAT_EQ(a.fadeOut, 0.25f);
    EXPECT_FLOAT_EQ(a.handheld, 0.3f);
    EXPECT_FLOAT_EQ(a.exposure, 1.2f);
    EXPECT_TRUE(a.hidesWatermark);
    ASSERT_EQ(a.keyframes.size(), 2u);
    EXPECT_FLOAT_EQ(a.keyframes[1].t, 1.0f);
    EXPECT_FLOAT_EQ(a.keyframes[1].fov, 35.0f);
    ASSERT_EQ(a.cues.size(), 1u);
    EXPECT_EQ(a.cues[0].key, 'w');
    ASSERT_TRUE(a.herds.has_value());
    ASSERT_EQ(a.herds->size(), 1u);
    EXPECT_EQ((*a.herds)[0].count, 5);
    ASSERT_EQ(a.titles.size(), 1u);
    EXPECT_EQ(a.titles[0].text, "Mist Town");
    ASSERT_EQ(a.sounds.size(), 1u);
    EXPECT_TRUE(a.sounds[0].loop);

    const Shot& b = s.shots[1];
    EXPECT_EQ(b.name, "orbit");
    EXPECT_EQ(b.keyframes.size(), 3u);
    // The second shot joins the first with a dissolve, which pulls its start earlier, as the final
    // check shows.
    EXPECT_EQ(b.transition.type, TransitionType::Dissolve);
    EXPECT_FALSE(b.herds.has_value());

    // 0.2 s at 30 fps overlaps six frames.
    EXPECT_FLOAT_EQ(director::shotStartSeconds(s, 1), 4.0f - 6.0f / 30.0f);
}

// JSON reading is strict: an empty text, a non-object, a trailing comma, trailing text and a
// comment all give the same not-a-JSON-object error.
TEST(SequenceReader, ErrorTexts)
{
    struct Case {
        std::string text;
        std::string error;
    };
    // Each input must fail with exactly this text. Where several rules break at once, the listed
    // error shows which check runs first: width and height before fps, duration before timeScale,
    // and the watermark before titleFont. Rain rejects fractional drops like 2.5 as it rejects 0.
    // A transition without a type reports the empty name ''. A transition on the only shot fails
    // because nothing comes before it.
    const Case cases[] = {
        {"", "not a JSON object"},
        {"[]", "not a JSON object"},
        {"{\"shots\":[],}", "not a JSON object"},
        {"{} trailing", "not a JSON object"},
        {"// comment\n{}", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {withShot(R"("output":{"width":1921})"), "output width and height must be even numbers above zero"},
        {withShot(R"("output":{"height":0})"), "output width and height must be even numbers above zero"},
        {withShot(R"("output":{"width":-2})"), "output width and height must be even numbers above zero"},
        {withShot(R"("output":{"fps":0})"), "output fps, supersample and subframes must be above zero"},
        {withShot(R"("output":{"supersample":0})"), "output fps, supersample and subframes must be above zero"},
        {withShot(R"("output":{"subframes":-1})"), "output fps, supersample and subframes must be above zero"},
        {withShot(R"("output":{"fps":0,"width":3})"), "output width and height must be even numbers above zero"},
        {"{}", "no shots"},
        {R"({"shots":{}})", "no shots"},
        {R"({"shots":[]})", "no shots"},
        {withShots(R"({"name":"a","town":"misttown","keyframes":[{}]})"), "unknown town 'misttown'"},
        {withShots(R"({"name":"a","rain":{"drops":0},"keyframes":[{}]})"),
         "shot 'a': rain needs drops and a radius above zero"},
        {withShots(R"({"name":"a","rain":{"drops":5,"radius":0},"keyframes":[{}]})"),
         "shot 'a': rain needs drops and a radius above zero"},
        {withShots(R"({"name":"a","rain":{"drops":2.5},"keyframes":[{}]})"),
         "shot 'a': rain needs drops and a radius above zero"},
        {withShots(R"({"name":"a","herds":[{"species":"cow"}],"keyframes":[{}]})"),
         "shot 'a': unknown animal species 'cow'"},
        {withShots(R"({"name":"a","transition":{"seconds":0.1},"keyframes":[{}]})"),
         "shot 'a': unknown transition type ''"},
        {withShots(R"({"name":"a","titles":[{}],"keyframes":[{}]})"), "shot 'a': a title needs text"},
        {withShots(R"({"name":"a","sounds":[{}],"keyframes":[{}]})"),
         "shot 'a': a sound needs a file whose path ffmpeg can take"},
        {withShots(R"({"name":"a"})"), "shot 'a' has neither keyframes nor an orbit"},
        {withShots(R"({"name":"a","keyframes":[]})"), "shot 'a' has neither keyframes nor an orbit"},
        {withShots(R"({"name":"a","keyframes":[{}],"duration":0})"), "shot 'a' needs a duration above zero"},
        {withShots(R"({"name":"a","keyframes":[{}],"preroll":-0.5})"), "shot 'a' has a negative preroll"},
        {withShots(R"({"name":"a","keyframes":[{}],"timeScale":0})"), "shot 'a' needs a timeScale above zero"},
        {withShots(R"({"name":"a","keyframes":[{}],"duration":-1,"timeScale":0})"),
         "shot 'a' needs a duration above zero"},
        {withShots(R"({"name":"a","keyframes":[{}]},{"name":"b"})"), "shot 'b' has neither keyframes nor an orbit"},
        {withShot(R"("watermark":{"image":"C:/logo.png"})"),
         "watermark needs a height above zero and an image path ffmpeg can take"},
        {withShot(R"("watermark":{"height":0})"),
         "watermark needs a height above zero and an image path ffmpeg can take"},
        {withShot(R"("watermark":{"image":"logo.png","height":-1})"),
         "watermark needs a height above zero and an image path ffmpeg can take"},
        {withShot(R"("titleFont":"C:\\Windows\\Fonts\\arial.ttf")"), "titleFont is a path ffmpeg cannot take"},
        {withShot(R"("titleFont":"fonts/it's.ttf")"), "titleFont is a path ffmpeg cannot take"},
        {withShot(R"("watermark":{"height":0},"titleFont":"a:b")"),
         "watermark needs a height above zero and an image path ffmpeg can take"},
        {withShots(R"({"name":"a","keyframes":[{}],"transition":{"type":"dissolve","seconds":0.1}})"),
         "shot 'a': its transition has no shot before it"},
    };
    // Messages quote the shot name, so the shot 'b' case shows the reader got past a valid shot
    // 'a' and reported the second.
    for (const Case& c : cases) {
        const SequenceLoadResult result = director::parseSequence(c.text);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_EQ(result.error, c.error) << c.text;
    }
}

// These inputs look wrong but must load: a string fps, an empty town, a relative font path with
// dots and dashes, a watermark without an image or that is not an object, and rain given as a
// string. The same holds for a first-shot transition of 0.004 s, which is 0.24 of a frame at the
// default 60 fps, and for a repeated shots key.
TEST(SequenceReader, AcceptedOddities)
{
    struct Case {
        std::string text;
        const char* what;
    };
    const Case cases[] = {
        {withShot(R"("output":{"width":1920.0,"fps":"60"})"), "non-integer width keeps the default"},
        {withShots(R"({"town":"","keyframes":[{}]})"), "empty town means no change"},
        {withShot(R"("titleFont":"../assets/fonts/Noto-Sans_2.ttf")"), "relative font path"},
        {withShot(R"("watermark":{"opacity":1})"), "watermark without an image"},
        {withShot(R"("watermark":"logo.png")"), "watermark that is not an object"},
        {withShots(R"({"rain":"heavy","keyframes":[{}]})"), "rain that is not an object"},
        {withShots(R"({"keyframes":[{}],"transition":{"type":"dissolve","seconds":0.004}})"),
         "transition rounding to no frame on the first shot"},
        {withShot(R"("shots":[{"keyframes":[{}]}],"shots":[{"orbit":{}}])"), "a repeated key keeps one value"},
    };
    for (const Case& c : cases) {
        const SequenceLoadResult result = director::parseSequence(c.text);
        EXPECT_TRUE(result.ok) << c.what << ": " << result.error;
    }

    // A whole-number float such as 1920.0 is accepted, and the width reads 1920.
    const Sequence s = director::parseSequence(withShot(R"("output":{"width":1920.0})")).sequence;
    EXPECT_EQ(s.output.width, 1920);
}

TEST(SequenceReader, LooseMemberTypesFallBackQuietly)
{
    // A string or fractional colorGradePreset does not fail the load; the preset becomes 0 rather
    // than staying empty.
    const SequenceLoadResult result = director::parseSequence(withShot(R"("colorGradePreset":"warm")"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.sequence.colorGradePreset, 0);
    EXPECT_EQ(director::parseSequence(withShot(R"("colorGradePreset":4.5)")).sequence.colorGradePreset, 0);

    // Easing and anchor names are matched with their case, so "easein" and "Player" fall back
    // while "easeIn" and "player" take effect. A playerStart that is a string or holds only two
    // numbers still sets a point with x 0. Non-numbers in lightningAt are dropped, a string
    // timeOfDay leaves it unset, and rain with drops but no radius keeps the 14 default.
    const std::string shots = R"({"easing":"easein","anchor":"Player","playerStart":"here","keyframes":[{}]},
        {"easing":"easeOut","anchor":"player","playerStart":[1,2],"lightningAt":[1,"x",2],"keyframes":[{}],
         "timeOfDay":"noon","weather":1,"rain":{"drops":200}},
        {"easing":"easeIn","keyframes":[{}]})";
    const SequenceLoadResult loose = director::parseSequence(withShots(shots));
    ASSERT_TRUE(loose.ok) << loose.error;
    const auto& list = loose.sequence.shots;
    EXPECT_EQ(list[0].easing, director::Easing::Linear);
    EXPECT_FALSE(list[0].anchorPlayer);
    ASSERT_TRUE(list[0].playerStart.has_value());
    EXPECT_FLOAT_EQ(list[0].playerStart->x, 0.0f);
    EXPECT_EQ(list[1].easing, director::Easing::EaseOut);
    EXPECT_TRUE(list[1].anchorPlayer);
    ASSERT_TRUE(list[1].playerStart.has_value());
    EXPECT_FLOAT_EQ(list[1].playerStart->x, 0.0f);
    EXPECT_EQ(list[1].lightningAt, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_FALSE(list[1].timeOfDay.has_value());
    EXPECT_EQ(list[1].weather, 1.0f);
    EXPECT_EQ(list[1].rainDrops, 200);
    EXPECT_FLOAT_EQ(list[1].rainRadius, 14.0f);
    EXPECT_EQ(list[2].easing, director::Easing::EaseIn);
}

TEST(SequenceReader, EveryTownNameMapsToItsId)
{
    // Builds one shot per row of the name table and expects that row's town back; row 7 must also
    // hold the town whose numeric id is 7.
    for (const auto& row : detail::kTownNames) {
        const SequenceLoadResult result =
            director::parseSequence(withShots(std::string(R"({"keyframes":[{}],"town":")") + row.name + "\"}"));
        ASSERT_TRUE(result.ok) << row.name;
        EXPECT_EQ(result.sequence.shots[0].town, row.town) << row.name;
    }
    EXPECT_EQ(static_cast<int>(detail::kTownNames[7].town), 7);
}

TEST(SequenceReader, MissingFileNamesThePath)
{
    const std::string path = dataPath("no_such_sequence.json");
    // A missing file gives ok false, an error naming the path exactly as passed, and no shots.
    const SequenceLoadResult result = director::loadSequenceFile(path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "cannot open " + path);
    EXPECT_TRUE(result.sequence.shots.empty());
}

// Frame counts use the output fps, which is 60 unless set, and the first shot is 2 s. At 60 fps,
// 0.2 s is 12 frames and passes, while 0.25 s is 15 frames and fails for whip and flash alike; a
// cut's seconds are not checked. At 10 fps a 1 s dissolve is 10 frames: shot b of 1.1 s (11
// frames) fits, but 0.9 s (9 frames) does not. A huge 1e30 s still gets the frame-limit error.
TEST(SequenceReader, TransitionFitErrors)
{
    struct Case {
        std::string output;
        std::string secondShot;
        std::string error;
    };
    const std::string first = R"({"name":"a","duration":2,"keyframes":[{}]})";
    const Case cases[] = {
        {"", R"({"name":"b","duration":3,"keyframes":[{}],"transition":{"type":"dissolve","seconds":0.1}})", ""},
        {"", R"({"name":"b","keyframes":[{}],"transition":{"type":"dissolve","seconds":0.2}})", ""},
        {"", R"({"name":"b","keyframes":[{}],"transition":{"type":"whip","seconds":0.25}})",
         "shot 'b': its transition is longer than 12 frames"},
        {"", R"({"name":"b","keyframes":[{}],"transition":{"type":"flash","seconds":0.25}})",
         "shot 'b': its transition is longer than 12 frames"},
        {"", R"({"name":"b","keyframes":[{}],"transition":{"type":"cut","seconds":5}})", ""},
        {R"({"fps":10})",
         R"({"name":"b","duration":1.1,"keyframes":[{}],"transition":{"type":"dissolve","seconds":1}})", ""},
        {R"({"fps":10})", R"({"name":"b","duration":0.9,"keyframes":[{}],"transition":{"type":"dissolve","seconds":1}})",
         "shot 'b': its transition is as long as one of the shots it joins"},
        {R"({"fps":10})", R"({"name":"b","duration":5,"keyframes":[{}],"transition":{"type":"flash","seconds":0.25}})",
         ""},
        {"", R"({"name":"b","keyframes":[{}],"transition":{"type":"dissolve","seconds":1e30}})",
         "shot 'b': its transition is longer than 12 frames"},
    };
    // Only the error text is compared, and an expected empty error means the sequence must load.
    for (const Case& c : cases) {
        const SequenceLoadResult result = director::parseSequence(withShots(first + "," + c.secondShot, c.output));
        EXPECT_EQ(result.error, c.error) << c.output << c.secondShot;
    }

    // Two shots of one second at 10 fps joined by a one-second dissolve: as long as both.
    const SequenceLoadResult tight = director::parseSequence(withShots(
        R"({"name":"a","duration":1,"keyframes":[{}]},
           {"name":"b","duration":1,"keyframes":[{}],"transition":{"type":"dissolve","seconds":1}})",
        R"({"fps":10})"));
    // Equal lengths also fail: a 10-frame transition against two 10-frame shots.
    EXPECT_EQ(tight.error, "shot 'b': its transition is as long as one of the shots it joins");
}

// At the default 60 fps a 0.1 s transition is 6 frames. A dissolve or whip therefore starts shot 1
// at 2 - 6/60 = 1.9 s, while flash and cut add no overlap and it starts at 2 s. Shot 2 starts 3 s
// later, after shot 1's duration.
TEST(SequenceTimeline, ShotStartsSubtractDissolveAndWhipOverlaps)
{
    struct Case {
        const char* type;
        float secondStart;
    };
    const Case cases[] = {
        {"dissolve", 2.0f - 6.0f * (1.0f / 60.0f)},
        {"whip", 2.0f - 6.0f * (1.0f / 60.0f)},
        {"flash", 2.0f},
        {"cut", 2.0f},
    };
    for (const Case& c : cases) {
        Sequence s;
        s.shots.resize(3);
        s.shots[0].duration = 2.0f;
        s.shots[1].duration = 3.0f;
        s.shots[1].transition.type = c.type == std::string("dissolve") ? TransitionType::Dissolve
                                     : c.type == std::string("whip")   ? TransitionType::Whip
                                     : c.type == std::string("flash")  ? TransitionType::Flash
                                                                       : TransitionType::Cut;
        s.shots[1].transition.seconds = 0.1f;
        EXPECT_FLOAT_EQ(director::shotStartSeconds(s, 0), 0.0f) << c.type;
        EXPECT_FLOAT_EQ(director::shotStartSeconds(s, 1), c.secondStart) << c.type;
        EXPECT_FLOAT_EQ(director::shotStartSeconds(s, 2), c.secondStart + 3.0f) << c.type;
    }

    // A transition on the first shot, and the preroll, never move the timeline.
    Sequence s;
    s.shots.resize(2);
    s.shots[0].transition = {TransitionType::Dissolve, 0.2f, true};
    s.shots[0].preroll = 5.0f;
    // Shot 0 keeps the default 3 s duration, so shot 1 starts at 3 s despite the 5 s preroll. With
    // two 3 s shots, index 7 sums to 6 s.
    EXPECT_FLOAT_EQ(director::shotStartSeconds(s, 1), 3.0f);
    // An index past the last shot counts only the shots there are.
    EXPECT_FLOAT_EQ(director::shotStartSeconds(s, 7), 6.0f);
}

// Numbers are read from their leading digits: "8 jobs" gives 8, and "x1" leaves job at 0. A jobs
// value of "0" becomes 1, a job of "-2" becomes 0, and 99999999999 jobs is clamped to 2147483647.
// An empty value leaves scout or offline off, while "1" or "yes" turns it on.
TEST(LaunchRequestReader, EnvironmentVariables)
{
    struct Case {
        std::map<std::string, std::string> env;
        int jobs;
        int job;
        bool scout;
        bool offline;
    };
    const Case cases[] = {
        {{}, 1, 0, false, false},
        {{{"QUORAVEL_DIRECTOR_JOBS", "4"}, {"QUORAVEL_DIRECTOR_JOB", "3"}}, 4, 3, false, false},
        {{{"QUORAVEL_DIRECTOR_JOBS", "0"}, {"QUORAVEL_DIRECTOR_JOB", "-2"}}, 1, 0, false, false},
        {{{"QUORAVEL_DIRECTOR_JOBS", "8 jobs"}, {"QUORAVEL_DIRECTOR_JOB", "x1"}}, 8, 0, false, false},
        {{{"QUORAVEL_DIRECTOR_JOBS", "99999999999"}}, 2147483647, 0, false, false},
        {{{"QUORAVEL_DIRECTOR_SCOUT", "1"}, {"QUORAVEL_DIRECTOR_OFFLINE", ""}}, 1, 0, true, false},
        {{{"QUORAVEL_DIRECTOR_SCOUT", ""}, {"QUORAVEL_DIRECTOR_OFFLINE", "yes"}}, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        const auto lookup = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it != c.env.end() ? it->second.c_str() : nullptr;
        };
        const director::LaunchRequest request = director::readLaunchRequest(lookup);
        EXPECT_EQ(request.jobs, c.jobs);
        EXPECT_EQ(request.job, c.job);
        EXPECT_EQ(request.scout, c.scout);
        EXPECT_EQ(request.offline, c.offline);
    }

    // Each path variable lands in its own field unchanged.
    const std::map<std::string, std::string> paths = {
        {"QUORAVEL_DIRECTOR_SEQUENCE", "seq.json"},
        {"QUORAVEL_DIRECTOR_OUTPUT", "out.mp4"},
        {"QUORAVEL_DIRECTOR_KEYFRAME_LOG", "keys.log"},
        {"QUORAVEL_DIRECTOR_SOUNDTRACK", "sound.txt"},
    };
    const director::LaunchRequest request = director::readLaunchRequest([&](const char* name) -> const char* {
        const auto it = paths.find(name);
        return it != paths.end() ? it->second.c_str() : nullptr;
    });
    EXPECT_EQ(request.sequencePath, "seq.json");
    EXPECT_EQ(request.outputPath, "out.mp4");
    EXPECT_EQ(request.keyframeLogPath, "keys.log");
    EXPECT_EQ(request.soundtrackPath, "sound.txt");
}
