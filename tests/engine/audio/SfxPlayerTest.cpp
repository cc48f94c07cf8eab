/*
 * Checks SfxPlayer's voice handling against RecordingAudioBackend. loadSound creates decoded
 * voices for a file and returns an id. play uses a free voice of that id or else steals a busy one
 * in turn. loadLoop creates one looping voice driven by setLoopVolume, and setMasterVolume scales
 * every voice. Ids count up from 0 across sounds and loops and restart after shutdown.
 */
#include "engine/audio/SfxPlayer.h"
#include "engine/audio/backend/RecordingAudioBackend.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>

namespace vendrel::audio {
namespace {

class SfxPlayerTest : public ::testing::Test {
protected:
    SfxPlayerTest()
    {
        // In recorded time, hit.wav lasts 0.5 s and rain.wav lasts 2.0 s.
        backend->addFile("hit.wav", 0.5);
        backend->addFile("rain.wav", 2.0);
    }

    // Returns every sound the backend holds, in load order, so the voices of earlier loads come
    // first.
    std::vector<RecordingSound*> voices() const { return backend->sounds(); }

    std::shared_ptr<RecordingAudioBackend> backend = RecordingAudioBackend::create();
    SfxPlayer sfx{backend};
};

TEST_F(SfxPlayerTest, EngineThatCannotStartRefusesEverything)
{
    test::LogCapture log;
    // Loading before init is refused without touching the backend.
    EXPECT_EQ(sfx.loadSound("hit.wav", 1), -1); // before init
    backend->failOpen = true;
    EXPECT_FALSE(sfx.init());
    EXPECT_TRUE(log.hasError("SfxPlayer: failed to initialize audio engine"));
    EXPECT_FALSE(sfx.isInitialized());
    EXPECT_EQ(sfx.loadSound("hit.wav", 1), -1);
    sfx.play(-1, 1.0f, 1.0f);
    EXPECT_EQ(backend->loads, 0);
}

TEST_F(SfxPlayerTest, InitTwiceKeepsOneEngine)
{
    ASSERT_TRUE(sfx.init());
    ASSERT_TRUE(sfx.init());
    EXPECT_EQ(backend->enginesOpened, 1);
}

TEST_F(SfxPlayerTest, VoiceCountsAndIdsInLoadOrder)
{
    struct Case {
        int asked;
        size_t made;
    };
    // Each row gives the requested voice count and the number of voices created; zero or a
    // negative count still makes one voice.
    const Case cases[] = {{0, 1}, {-2, 1}, {1, 1}, {3, 3}};
    ASSERT_TRUE(sfx.init());
    size_t total = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Ids follow load order: 0, 1, 2, 3.
        EXPECT_EQ(sfx.loadSound("hit.wav", cases[i].asked), static_cast<int>(i));
        total += cases[i].made;
        EXPECT_EQ(voices().size(), total) << cases[i].asked;
    }
    for (RecordingSound* v : voices()) {
        EXPECT_EQ(v->mode, SoundMode::Decoded);
        EXPECT_FALSE(v->looping);
    }
}

TEST_F(SfxPlayerTest, MissingFileReturnsMinusOneAndLeavesNoSound)
{
    test::LogCapture log;
    ASSERT_TRUE(sfx.init());
    EXPECT_EQ(sfx.loadSound("hit.wav", 2), 0);
    // A failed load adds no voice and takes no id, so the next successful load gets 1.
    EXPECT_EQ(sfx.loadSound("assets/sfx/missing.wav", 4), -1);
    EXPECT_TRUE(log.hasError("SfxPlayer: failed to load sound assets/sfx/missing.wav"));
    EXPECT_EQ(voices().size(), 2u);
    EXPECT_EQ(sfx.loadSound("hit.wav", 1), 1);
}

TEST_F(SfxPlayerTest, BusyVoicesAreStolenRoundRobin)
{
    ASSERT_TRUE(sfx.init());
    const int id = sfx.loadSound("hit.wav", 3);
    const auto v = voices();
    // Each row: which voice the play lands on, and how often each voice has started by then.
    const int expected[][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {2, 2, 2}, {3, 2, 2}};
    int before[3] = {0, 0, 0};
    for (const auto& row : expected) {
        // Each play comes 10 ms after the last, well before the 0.5 s sound ends, so every voice
        // stays busy. From the fourth play on, a voice must be stolen: voice 0, then 1, then 2,
        // then 0 again.
        backend->advance(0.01);
        sfx.play(id, 1.0f, 1.0f);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(v[i]->starts, row[i]);
            EXPECT_TRUE(v[i]->playing || row[i] == 0);
            if (row[i] != before[i]) {
                EXPECT_EQ(v[i]->cursor, 0u) << "a stolen voice restarts from its first frame";
            }
            before[i] = row[i];
        }
    }
}

TEST_F(SfxPlayerTest, FinishedVoiceIsReusedBeforeStealing)
{
    ASSERT_TRUE(sfx.init());
    const int id = sfx.loadSound("hit.wav", 3);
    const auto v = voices();
    for (int i = 0; i < 4; ++i) {
        sfx.play(id, 1.0f, 1.0f); // the fourth steals voice 0; voice 1 is next to steal
    }
    backend->advance(0.1);
    // Voice 2 is now free while voices 0 and 1 are still busy.
    v[2]->halt();
    // The free voice is used instead of stealing voice 1.
    sfx.play(id, 1.0f, 1.0f);
    EXPECT_EQ(v[2]->starts, 2);
    EXPECT_EQ(v[2]->cursor, 0u);
    EXPECT_EQ(v[1]->starts, 1);
    sfx.play(id, 1.0f, 1.0f);
    EXPECT_EQ(v[1]->starts, 2);

    // A voice that played to its end is free again.
    backend->advance(1.0);
    // After a full second every 0.5 s voice has ended, and the test expects voice 0 to be reused.
    sfx.play(id, 1.0f, 1.0f);
    EXPECT_EQ(v[0]->starts, 3);
}

TEST_F(SfxPlayerTest, InvalidIdsAreIgnored)
{
    ASSERT_TRUE(sfx.init());
    sfx.loadSound("hit.wav", 1);
    sfx.loadLoop("rain.wav");
    // The two loads took ids 0 and 1, so 2 is one past the end; negative and extreme values must
    // also be ignored.
    for (int id : {-1, 2, 99, INT_MIN, INT_MAX}) {
        sfx.play(id, 1.0f, 1.0f);
        sfx.setLoopVolume(id, 0.5f);
    }
    for (RecordingSound* s : voices()) {
        // Nothing has started, including the loop under id 1.
        EXPECT_EQ(s->starts, 0);
    }
}

TEST_F(SfxPlayerTest, VolumeAndPitchReachTheVoice)
{
    ASSERT_TRUE(sfx.init());
    const int id = sfx.loadSound("hit.wav", 2);
    sfx.play(id, 0.7f, 1.5f);
    sfx.play(id, 0.2f, 0.5f);
    // The first play takes voice 0 and the second takes voice 1, each keeping its own gain and
    // pitch.
    EXPECT_FLOAT_EQ(voices()[0]->gain(), 0.7f);
    EXPECT_FLOAT_EQ(voices()[0]->pitch, 1.5f);
    EXPECT_FLOAT_EQ(voices()[1]->gain(), 0.2f);
    EXPECT_FLOAT_EQ(voices()[1]->pitch, 0.5f);
}

TEST_F(SfxPlayerTest, LoopVoiceFollowsTheLevel)
{
    ASSERT_TRUE(sfx.init());
    const int id = sfx.loadLoop("rain.wav");
    // Loops share the id counter with sounds, so the first load of either kind gets 0.
    ASSERT_EQ(id, 0);
    RecordingSound& loop = *voices().front();
    EXPECT_TRUE(loop.looping);

    sfx.setLoopVolume(id, 0.0f);
    // A silent level on a stopped loop neither starts nor stops it.
    EXPECT_EQ(loop.starts, 0);
    EXPECT_EQ(loop.stops, 0);

    sfx.setLoopVolume(id, 0.5f);
    EXPECT_TRUE(loop.playing);
    EXPECT_FLOAT_EQ(loop.volume, 0.5f);
    // 2.5 s on a 2.0 s loop wraps once and leaves the cursor half a second in.
    backend->advance(2.5); // wraps past the end
    EXPECT_TRUE(loop.playing);
    const uint64_t kept = loop.cursor;
    EXPECT_GT(kept, 0u);

    sfx.setLoopVolume(id, 0.0f);
    // Level 0 stops the voice but keeps the cursor, so resuming continues where it left off.
    EXPECT_FALSE(loop.playing);
    backend->advance(0.3);
    EXPECT_EQ(loop.cursor, kept);

    sfx.setLoopVolume(id, 0.3f);
    EXPECT_TRUE(loop.playing);
    EXPECT_FLOAT_EQ(loop.volume, 0.3f);
    EXPECT_EQ(loop.cursor, kept);
    sfx.setLoopVolume(id, 0.8f);
    // Changing a non-zero level while playing does not restart the loop; starts stays 2, from the
    // two resumes.
    EXPECT_EQ(loop.starts, 2);
}

TEST_F(SfxPlayerTest, ShutdownInvalidatesEveryIdAndInitStartsAgainFromZero)
{
    ASSERT_TRUE(sfx.init());
    sfx.loadSound("hit.wav", 2);
    const int rain = sfx.loadLoop("rain.wav");
    sfx.shutdown();
    EXPECT_FALSE(sfx.isInitialized());
    EXPECT_EQ(backend->enginesOpen, 0);
    EXPECT_TRUE(voices().empty());
    // Ids from before shutdown must be ignored.
    sfx.play(rain, 1.0f, 1.0f);
    sfx.setLoopVolume(rain, 1.0f);

    ASSERT_TRUE(sfx.init());
    // Numbering restarts at 0.
    EXPECT_EQ(sfx.loadSound("rain.wav", 1), 0);
    sfx.play(rain, 1.0f, 1.0f); // id 1 is gone for good
    EXPECT_EQ(voices().front()->starts, 0);
}

TEST_F(SfxPlayerTest, MasterVolumeScalesEveryVoice)
{
    struct Case {
        float in;
        float stored;
    };
    // Master volume is clamped below at 0 but not capped above, so 2.0 is kept.
    const Case cases[] = {{0.5f, 0.5f}, {2.0f, 2.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}};
    sfx.setMasterVolume(0.5f); // before init: applied when the engine starts
    ASSERT_TRUE(sfx.init());
    const int a = sfx.loadSound("hit.wav", 2);
    const int b = sfx.loadSound("rain.wav", 1);
    sfx.play(a, 0.8f, 1.0f);
    sfx.play(a, 0.4f, 1.0f);
    sfx.play(b, 1.0f, 1.0f);
    const float own[] = {0.8f, 0.4f, 1.0f};
    for (const Case& c : cases) {
        sfx.setMasterVolume(c.in);
        EXPECT_FLOAT_EQ(sfx.masterVolume(), c.stored);
        for (size_t i = 0; i < 3; ++i) {
            // Each voice's gain is its own play volume times the master, e.g. 0.4 × 0.5 = 0.2.
            EXPECT_FLOAT_EQ(voices()[i]->gain(), own[i] * c.stored) << c.in;
        }
    }
}

} // namespace
} // namespace vendrel::audio
