/*
 * Drives SfxDirector frame by frame against a recording audio backend and checks which voices it
 * starts, with what volume and pitch, and when it loads. Tests push requests into the process-wide
 * cue queue, then call frame. frame runs one director update and compares each recorded sound's
 * start count with its count before that update. The fixture registers every cue file and the rain
 * loop with the backend, and empties the queue on construction and destruction because the queue
 * outlives each test. Some tests read the director's fields directly to check its loading state
 * and its random generator.
 */
#include "game/sfx/SfxDirector.h"

#include "engine/audio/SfxPlayer.h"
#include "engine/audio/backend/RecordingAudioBackend.h"
#include "game/sfx/CueQueue.h"
#include "game/sfx/PitchJitterRandom.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vendrel::quoravel::sfx {
namespace {

// Indexes the sound table by the cue's enum value. This works because the table rows follow the
// cue order, which RowsFollowTheCueOrder checks.
std::string pathOf(SfxCue cue)
{
    return std::string(kSfxCueSounds[static_cast<size_t>(cue)].path);
}

float volumeOf(SfxCue cue)
{
    return kSfxCueSounds[static_cast<size_t>(cue)].volume;
}

struct Played {
    std::string path;
    float volume;
    float pitch;
};

class SfxDirectorTest : public ::testing::Test {
protected:
    SfxDirectorTest()
    {
        for (const SfxCueSound& sound : kSfxCueSounds) {
            // Each cue file is registered with a length of 0.5 s and the rain loop with 4 s, so
            // loads find them. A path left out fails to load, as MissingFileSilencesOnlyItsCue
            // shows.
            backend->addFile(std::string(sound.path), 0.5);
        }
        backend->addFile(std::string(kRainLoopPath), 4.0);
        clearQueue();
    }
    ~SfxDirectorTest() override { clearQueue(); }

    static void clearQueue()
    {
        cueRequests().pending.clear();
        // The hovered id also lives in the global queue, so it is reset too.
        cueRequests().hoveredControlId = 0;
    }

    // Runs one director frame and returns the voices it started, in load order (the cue order).
    std::vector<Played> frame(const SfxFrame& input = {})
    {
        // Start counts from before the update. A sound created during the update has no entry here
        // and is compared against 0.
        std::map<const audio::RecordingSound*, int> before;
        for (const audio::RecordingSound* sound : backend->sounds()) {
            before[sound] = sound->starts;
        }
        director.update(player, input);
        std::vector<Played> played;
        for (const audio::RecordingSound* sound : backend->sounds()) {
            const auto it = before.find(sound);
            if (sound->starts > (it == before.end() ? 0 : it->second)) {
                played.push_back({sound->path, sound->volume, sound->pitch});
            }
        }
        return played;
    }

    static std::vector<std::string> paths(const std::vector<Played>& played)
    {
        std::vector<std::string> out;
        for (const Played& p : played) {
            out.push_back(p.path);
        }
        return out;
    }

    // Every voice of a cue, in load order.
    std::vector<audio::RecordingSound*> voicesOf(const std::string& path) const
    {
        std::vector<audio::RecordingSound*> out;
        for (audio::RecordingSound* sound : backend->sounds()) {
            if (sound->path == path) {
                out.push_back(sound);
            }
        }
        return out;
    }

    std::shared_ptr<audio::RecordingAudioBackend> backend = audio::RecordingAudioBackend::create();
    audio::SfxPlayer player{backend};
    SfxDirector director;
};

TEST(SfxCueTableTest, RowsFollowTheCueOrder)
{
    // 42 rows with Thunder last at index 41, so each cue value indexes exactly one row.
    EXPECT_EQ(kSfxCueSounds.size(), 42u);
    EXPECT_EQ(static_cast<size_t>(SfxCue::Thunder), 41u);
    EXPECT_EQ(pathOf(SfxCue::UiHover), "assets/sfx/ui_hover.wav");
    EXPECT_EQ(pathOf(SfxCue::ArrowHit), "assets/sfx/arrow_hit.wav");
    EXPECT_EQ(pathOf(SfxCue::LootDrop), "assets/sfx/loot_drop.wav");
    EXPECT_EQ(pathOf(SfxCue::Thunder), "assets/sfx/thunder.wav");
    EXPECT_EQ(kRainLoopPath, "assets/sfx/rain_loop.wav");
    for (const SfxCueSound& sound : kSfxCueSounds) {
        EXPECT_TRUE(sound.path.starts_with("assets/sfx/") && sound.path.ends_with(".wav")) << sound.path;
        EXPECT_GE(sound.voices, 1);
        EXPECT_GT(sound.volume, 0.0f);
    }
}

TEST(SfxDirectorStateTest, StartsUnloadedWithTheGeneratorAtOne)
{
    const SfxDirector director;
    for (int32_t id : director.soundIds) {
        EXPECT_EQ(id, 0);
    }
    // Until loading, each cue id is 0 while the rain loop id is -1. The generator state is 1, the
    // state the pitch tests start from.
    EXPECT_EQ(director.rainLoopId, -1);
    EXPECT_FALSE(director.loadAttempted);
    EXPECT_EQ(director.lastHoveredControlId, 0u);
    EXPECT_FALSE(director.pointerWasDown);
    EXPECT_FALSE(director.modalWasOpen);
    EXPECT_FALSE(director.thunderLatched);
    EXPECT_EQ(director.random, 1u);
}

TEST(SfxDirectorStateTest, RainLevelFromWeatherIntensity)
{
    struct Case {
        float weather;
        float level;
    };
    // The listed points lie on a straight ramp from 0 at 0.33 to 1 at 0.75; for example, (0.54 -
    // 0.33) / 0.42 = 0.5. NaN gives 0.
    const Case cases[] = {{0.0f, 0.0f}, {0.33f, 0.0f}, {0.54f, 0.5f}, {0.75f, 1.0f}, {1.0f, 1.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(rainLevelFromWeather(c.weather), c.level, 1e-5f) << c.weather;
    }
}

TEST(CueQueueTest, RequestsKeepTheirOrderAndPosition)
{
    CueRequestQueue& queue = cueRequests();
    queue.pending.clear();
    requestCue(SfxCue::Coin);
    requestCueAt(SfxCue::ArrowHit, {1.0f, 2.0f, 3.0f});
    ASSERT_EQ(queue.pending.size(), 2u);
    EXPECT_EQ(queue.pending[0].cue, SfxCue::Coin);
    // A request without a position is marked non-positional and keeps a zero position.
    EXPECT_FALSE(queue.pending[0].positional);
    EXPECT_EQ(queue.pending[0].position.x, 0.0f);
    EXPECT_EQ(queue.pending[1].cue, SfxCue::ArrowHit);
    EXPECT_TRUE(queue.pending[1].positional);
    EXPECT_EQ(queue.pending[1].position.z, 3.0f);
    // cueRequests returns the same queue on every call.
    EXPECT_EQ(&cueRequests(), &queue);
    queue.pending.clear();
}

struct GainCase {
    const char* name;
    SfxCue cue;
    std::optional<core::Vec3> position;
    bool hasListener;
    // Expected gain before the row volume; nullopt: nothing plays.
    std::optional<float> gain;
};

TEST_F(SfxDirectorTest, GainForPositionsAroundTheListener)
{
    const core::Vec3 listener{10.0f, 0.4f, -5.0f};
    auto at = [&](float dx, float dy, float dz) { return core::Vec3{listener.x + dx, listener.y + dy, listener.z + dz}; };
    // Positions are offsets from the listener. The arrow rows fit a squared falloff over 40 m: 10
    // m gives (1 - 10/40)^2 = 0.5625 and 20 m gives 0.25. The explosion is 30 m away, since 18^2 +
    // 24^2 = 30^2. A cue at or beyond its hearing distance, or at a NaN position, plays nothing.
    // Without a listener, without a position, or for a cue with no hearing distance, it plays at
    // full gain.
    const GainCase cases[] = {
        {"arrow hit 10 m", SfxCue::ArrowHit, at(10, 0, 0), true, 0.5625f},
        {"arrow hit 20 m up", SfxCue::ArrowHit, at(0, 20, 0), true, 0.25f},
        {"explosion 30 m diagonal", SfxCue::Explosion, at(18, 0, 24), true, 0.25f},
        {"loot drop on the listener", SfxCue::LootDrop, at(0, 0, 0), true, 1.0f},
        {"bow shoot at the hearing distance", SfxCue::BowShoot, at(0, 0, 40), true, std::nullopt},
        {"bow shoot beyond it", SfxCue::BowShoot, at(-45, 0, 0), true, std::nullopt},
        {"bow shoot without a listener", SfxCue::BowShoot, at(-45, 0, 0), false, 1.0f},
        {"footstep far away has no hearing distance", SfxCue::Footstep, at(1000, 0, 0), true, 1.0f},
        {"monster hurt without a position", SfxCue::MonsterHurt, std::nullopt, true, 1.0f},
        {"monster die at NaN", SfxCue::MonsterDie, core::Vec3{NAN, 0, 0}, true, std::nullopt},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.position) {
            requestCueAt(c.cue, *c.position);
        } else {
            requestCue(c.cue);
        }
        const std::vector<Played> played = frame({.listenerPosition = listener, .hasListener = c.hasListener});
        if (!c.gain) {
            EXPECT_TRUE(played.empty());
            continue;
        }
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].path, pathOf(c.cue));
        EXPECT_NEAR(played[0].volume, *c.gain * volumeOf(c.cue), 1e-5f);
        // The pitch is random but stays within the cue's jitter around 1.
        const float jitter = kSfxCueSounds[static_cast<size_t>(c.cue)].pitchJitter;
        EXPECT_GE(played[0].pitch, 1.0f - jitter);
        EXPECT_LE(played[0].pitch, 1.0f + jitter);
    }
}

TEST_F(SfxDirectorTest, RepeatedRequestsPlayOnceAtTheLoudestGain)
{
    const core::Vec3 listener{0.0f, 0.0f, 0.0f};
    requestCueAt(SfxCue::ArrowHit, {0.0f, 0.0f, 20.0f});
    requestCueAt(SfxCue::ArrowHit, {10.0f, 0.0f, 0.0f});
    // At distances of 20, 10 and 50 m, the 10 m request gives the loudest gain, 0.5625. The check
    // below multiplies it by the row volume 0.8.
    requestCueAt(SfxCue::ArrowHit, {0.0f, 0.0f, 50.0f});
    const std::vector<Played> played = frame({.listenerPosition = listener, .hasListener = true});
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].path, pathOf(SfxCue::ArrowHit));
    EXPECT_NEAR(played[0].volume, 0.5625f * 0.8f, 1e-6f);
}

TEST_F(SfxDirectorTest, PitchesComeFromTheDirectorsGeneratorInCueOrder)
{
    // Coin (index 6) is requested first but UiClick (index 1) plays first and takes the first draw.
    requestCue(SfxCue::Coin);
    requestCue(SfxCue::UiClick);
    requestCue(SfxCue::UiModalOpen);
    const std::vector<Played> played = frame();
    ASSERT_EQ(paths(played), (std::vector<std::string>{pathOf(SfxCue::UiClick), pathOf(SfxCue::UiModalOpen),
                                                      pathOf(SfxCue::Coin)}));
    uint32_t state = 1;
    const float first = drawPitchJitterFraction(state);
    const float second = drawPitchJitterFraction(state);
    // pitch = 1 + jitter * (2 * fraction - 1), so a fraction in [0, 1) lands in [1 - jitter, 1 +
    // jitter). UiClick's jitter is 0.03 and Coin's is 0.05.
    EXPECT_FLOAT_EQ(played[0].pitch, 1.0f + 0.03f * (2.0f * first - 1.0f));
    EXPECT_FLOAT_EQ(played[0].pitch, 1.0f + 0.03f * (2.0f * 380.0f / 16777216.0f - 1.0f));
    // UiModalOpen plays at exactly 1 and takes no draw, since the second draw goes to the coin.
    EXPECT_EQ(played[1].pitch, 1.0f);
    EXPECT_FLOAT_EQ(played[2].pitch, 1.0f + 0.05f * (2.0f * second - 1.0f));
    // The director keeps its generator state between frames, and that state now equals the state
    // after the two draws.
    EXPECT_EQ(director.random, state);
}

TEST_F(SfxDirectorTest, HoverAndClickCuesFollowThePointer)
{
    struct Step {
        uint32_t hovered;
        bool pointerDown;
        bool clickOnUi;
        std::vector<SfxCue> cues;
    };
    // The steps follow these rules. UiHover plays when the hovered id is nonzero and differs from
    // the previous frame's. UiClick plays on the frame the pointer goes down, if the click lands
    // on the UI or a control is hovered. Holding the pointer down plays no further clicks.
    const Step steps[] = {
        {5, false, false, {SfxCue::UiHover}},
        {5, false, false, {}},
        {7, false, false, {SfxCue::UiHover}},  // straight onto another button
        {0, false, false, {}},                 // leaving for empty space
        {0, true, false, {}},                  // a world click
        {0, false, false, {}},
        {0, true, true, {SfxCue::UiClick}},    // a click taken by a button without a hover id
        {9, true, true, {SfxCue::UiHover}},    // held down while moving over buttons
        {11, true, true, {SfxCue::UiHover}},
        {11, false, false, {}},
        {11, true, false, {SfxCue::UiClick}},  // pressing again over a button
        {7, true, false, {SfxCue::UiHover}},
        {7, false, false, {}},
        {7, true, false, {SfxCue::UiClick}},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        cueRequests().hoveredControlId = step.hovered;
        std::vector<std::string> expected;
        for (SfxCue cue : step.cues) {
            expected.push_back(pathOf(cue));
        }
        EXPECT_EQ(paths(frame({.pointerDown = step.pointerDown, .clickOnUi = step.clickOnUi})), expected);
        // The director resets the hovered id after every frame, so a step that keeps hovering must
        // set it again.
        EXPECT_EQ(cueRequests().hoveredControlId, 0u);
    }
}

TEST_F(SfxDirectorTest, PreGameFramePlaysClickOnlyOverALoginButton)
{
    EXPECT_TRUE(frame({.pointerDown = true}).empty());
    EXPECT_TRUE(frame({}).empty());
    cueRequests().hoveredControlId = 3;
    EXPECT_EQ(paths(frame({})), (std::vector<std::string>{pathOf(SfxCue::UiHover)}));
    // Id 3 is set again because each frame clears it. The click plays with no repeated hover
    // because the id has not changed.
    cueRequests().hoveredControlId = 3;
    EXPECT_EQ(paths(frame({.pointerDown = true})), (std::vector<std::string>{pathOf(SfxCue::UiClick)}));
}

TEST_F(SfxDirectorTest, ModalCuesOnOpenAndClose)
{
    // Only changes of the modal state play a cue: opening plays UiModalOpen, closing plays
    // UiModalClose, and a frame that keeps the same state plays nothing.
    const bool open[] = {false, true, true, false, false, true};
    const std::optional<SfxCue> expected[] = {
        std::nullopt, SfxCue::UiModalOpen, std::nullopt, SfxCue::UiModalClose, std::nullopt, SfxCue::UiModalOpen};
    for (size_t i = 0; i < std::size(open); ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string> played = paths(frame({.anyModalOpen = open[i]}));
        EXPECT_EQ(played, expected[i] ? std::vector<std::string>{pathOf(*expected[i])} : std::vector<std::string>{});
    }
}

TEST_F(SfxDirectorTest, ThunderOncePerFlash)
{
    // Thunder plays when the flash reaches 0.5 while the latch is released, and then it latches.
    // Any frame below 0.5, even 0.49, releases the latch. So 0.9 after 0.6 and 0.5 after 0.7 stay
    // silent, while 0.5 after 0.49 plays.
    const float flashes[] = {0.2f, 0.6f, 0.9f, 0.3f, 0.7f, 0.5f, 0.49f, 0.5f};
    const bool thunder[] = {false, true, false, false, true, false, false, true};
    for (size_t i = 0; i < std::size(flashes); ++i) {
        SCOPED_TRACE(i);
        const std::vector<Played> played = frame({.lightningFlash = flashes[i]});
        EXPECT_EQ(paths(played),
                  thunder[i] ? std::vector<std::string>{pathOf(SfxCue::Thunder)} : std::vector<std::string>{});
    }
}

TEST_F(SfxDirectorTest, NothingLoadsUntilASoundOrRainIsNeeded)
{
    for (int i = 0; i < 3; ++i) {
        // Neither a press that misses the UI nor a flash of 0.3 needs a sound, so the engine is
        // never opened.
        frame({.pointerDown = i == 1, .lightningFlash = 0.3f});
    }
    EXPECT_EQ(backend->enginesOpened, 0);
    EXPECT_EQ(backend->loads, 0);
    EXPECT_FALSE(director.loadAttempted);
}

TEST_F(SfxDirectorTest, FirstRainyFrameLoadsEverythingAndDrivesTheLoop)
{
    frame({.rainLevel = 0.5f});
    EXPECT_TRUE(director.loadAttempted);
    EXPECT_EQ(backend->enginesOpened, 1);
    // Cue sounds load in cue order and get ids 0 to 41. The rain loop loads next and gets 42.
    for (size_t i = 0; i < kSfxCueCount; ++i) {
        EXPECT_EQ(director.soundIds[i], static_cast<int32_t>(i));
    }
    EXPECT_EQ(director.rainLoopId, 42);
    const std::vector<audio::RecordingSound*> loop = voicesOf(std::string(kRainLoopPath));
    ASSERT_EQ(loop.size(), 1u);
    EXPECT_TRUE(loop[0]->looping);
    EXPECT_TRUE(loop[0]->playing);
    // The loop volume is the rain level times 0.55, so a level of 0.5 gives 0.275.
    EXPECT_NEAR(loop[0]->volume, 0.275f, 1e-6f);

    frame({.rainLevel = 1.0f});
    EXPECT_NEAR(loop[0]->volume, 0.55f, 1e-6f);
    // Changing the level adjusts the playing loop without starting it again.
    EXPECT_EQ(loop[0]->starts, 1);

    frame({.rainLevel = 0.0f});
    EXPECT_FALSE(loop[0]->playing);
    // Level 0 stopped the loop. Level 3 restarts it at the same volume as level 1, so the level is
    // capped at 1. Neither the engine nor the loop sound is created a second time.
    frame({.rainLevel = 3.0f});
    EXPECT_TRUE(loop[0]->playing);
    EXPECT_NEAR(loop[0]->volume, 0.55f, 1e-6f);
    EXPECT_EQ(backend->enginesOpened, 1);
    EXPECT_EQ(voicesOf(std::string(kRainLoopPath)).size(), 1u);
}

TEST_F(SfxDirectorTest, EachCueLoadsItsVoiceCount)
{
    requestCue(SfxCue::Notify);
    // One request is enough to load every cue with all of its voices.
    frame();
    for (const SfxCueSound& sound : kSfxCueSounds) {
        EXPECT_EQ(voicesOf(std::string(sound.path)).size(), static_cast<size_t>(sound.voices)) << sound.path;
    }
}

TEST_F(SfxDirectorTest, BusyVoicesAreStolenRoundRobin)
{
    const std::string path = pathOf(SfxCue::ArrowHit);
    // ArrowHit has four voices. Each lasts 0.5 s and is still playing at the next request, so the
    // fifth and sixth requests take the first two voices again.
    for (int i = 0; i < 6; ++i) {
        requestCue(SfxCue::ArrowHit);
        EXPECT_EQ(paths(frame()), std::vector<std::string>{path});
    }
    const std::vector<audio::RecordingSound*> voices = voicesOf(path);
    ASSERT_EQ(voices.size(), 4u);
    // Four free voices, then the first two are taken again.
    const int expectedStarts[] = {2, 2, 1, 1};
    for (size_t i = 0; i < voices.size(); ++i) {
        EXPECT_EQ(voices[i]->starts, expectedStarts[i]) << i;
        EXPECT_TRUE(voices[i]->playing);
    }

    // ChestOpen has one voice, so the second request restarts it. Each start comes with a seek,
    // which gives two starts and two seeks.
    requestCue(SfxCue::ChestOpen);
    frame();
    requestCue(SfxCue::ChestOpen);
    frame();
    const std::vector<audio::RecordingSound*> chest = voicesOf(pathOf(SfxCue::ChestOpen));
    ASSERT_EQ(chest.size(), 1u);
    EXPECT_EQ(chest[0]->starts, 2);
    EXPECT_EQ(chest[0]->seeks, 2);
}

TEST_F(SfxDirectorTest, EngineThatCannotStartIsTriedOnceAndTheQueueStillEmpties)
{
    test::LogCapture log;
    // The engine fails to open. The director tries once, logs once and never loads, yet it still
    // drains the queue and clears the hovered id every frame.
    backend->failOpen = true;
    for (int i = 0; i < 3; ++i) {
        requestCue(SfxCue::Coin);
        cueRequests().hoveredControlId = 4;
        EXPECT_TRUE(frame({.rainLevel = 1.0f}).empty());
        EXPECT_TRUE(cueRequests().pending.empty());
        EXPECT_EQ(cueRequests().hoveredControlId, 0u);
    }
    EXPECT_EQ(log.count("SfxPlayer: failed to initialize audio engine"), 1);
    EXPECT_EQ(backend->loads, 0);
    // Nothing was loaded: the ids keep their construction values.
    for (int32_t id : director.soundIds) {
        EXPECT_EQ(id, 0);
    }
    EXPECT_EQ(director.rainLoopId, -1);
}

TEST_F(SfxDirectorTest, MissingFileSilencesOnlyItsCue)
{
    test::LogCapture log;
    auto partial = audio::RecordingAudioBackend::create();
    for (const SfxCueSound& sound : kSfxCueSounds) {
        if (sound.path != "assets/sfx/thunder.wav") {
            partial->addFile(std::string(sound.path), 0.5);
        }
    }
    audio::SfxPlayer partialPlayer{partial};
    SfxDirector subject;
    requestCue(SfxCue::Coin);
    // The rain level and the flash make the director need thunder and the rain loop, whose files
    // this backend lacks.
    subject.update(partialPlayer, {.rainLevel = 0.5f, .lightningFlash = 1.0f});
    EXPECT_TRUE(log.hasError("SfxPlayer: failed to load sound assets/sfx/thunder.wav"));
    EXPECT_TRUE(log.hasError("SfxPlayer: failed to load sound assets/sfx/rain_loop.wav"));
    // A failed load leaves -1, unlike the 0 that a never-loaded id keeps.
    EXPECT_EQ(subject.soundIds[static_cast<size_t>(SfxCue::Thunder)], -1);
    EXPECT_EQ(subject.rainLoopId, -1);
    int coinStarts = 0;
    for (const audio::RecordingSound* sound : partial->sounds()) {
        coinStarts += sound->path == pathOf(SfxCue::Coin) ? sound->starts : 0;
    }
    EXPECT_EQ(coinStarts, 1);
}

TEST_F(SfxDirectorTest, UnknownCueIsReportedAndSkipped)
{
    test::LogCapture log;
    // A cue value of 200 lies past the table. The director logs it and goes on to the next
    // request.
    cueRequests().pending.push_back({static_cast<SfxCue>(200), false, {}});
    requestCue(SfxCue::Banner);
    EXPECT_EQ(paths(frame()), std::vector<std::string>{pathOf(SfxCue::Banner)});
    EXPECT_TRUE(log.hasError("SfxDirector: ignored request for unknown cue 200"));
}

TEST_F(SfxDirectorTest, RequestsBetweenFramesPlayInTheNextFrame)
{
    EXPECT_TRUE(frame().empty());
    requestCue(SfxCue::EnterWorld);
    // Read after the request, when the queue holds storage to keep.
    const size_t capacity = cueRequests().pending.capacity();
    EXPECT_EQ(paths(frame()), std::vector<std::string>{pathOf(SfxCue::EnterWorld)});
    EXPECT_TRUE(cueRequests().pending.empty());
    // Emptying keeps the storage for the next frame's requests.
    EXPECT_EQ(cueRequests().pending.capacity(), capacity);
    EXPECT_TRUE(frame().empty());
}

} // namespace
} // namespace vendrel::quoravel::sfx
