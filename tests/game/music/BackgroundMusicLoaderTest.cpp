/*
 * Tests BackgroundMusicLoader, which holds a player pointer, one ready flag per playlist (menu at
 * index 0, gameplay at 1), the wanted and applied playlists and a fade-in time. It starts a track
 * only when the wanted playlist is ready and differs from the applied one. Most tests run it over
 * a RecordingAudioBackend that serves two registered files and records loads, engine opens and
 * fade levels, so each step is checked without real sound. The static downloadPlaylistFrom walk is
 * tested on its own and must call its completion exactly once, before it returns. Requests made
 * before or after beginDownloadingThemes both end with the wanted track playing.
 */
#include "game/music/BackgroundMusicLoader.h"
#include "game/music/BackgroundMusicTracks.h"

#include "engine/audio/MusicPlayer.h"
#include "engine/audio/backend/RecordingAudioBackend.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vendrel::quoravel::music {
namespace {

// The fixture registers both paths with its backend, so either track can load. A backend without
// them makes every load fail, which the missing-file test relies on.
const std::string kMenuPath = "assets/music/khactenlenda.mp3";
const std::string kGameplayPath = "assets/music/Drifting_Past_the_Reeds.mp3";

class BackgroundMusicLoaderTest : public ::testing::Test {
protected:
    BackgroundMusicLoaderTest()
    {
        backend->addFile(kMenuPath, 3.0);
        backend->addFile(kGameplayPath, 4.0);
    }

    // The music player holds at most one loaded track.
    audio::RecordingSound* track() const
    {
        // back() is the most recently created sound. Null means nothing has been loaded yet, so
        // tests assert on it before dereferencing.
        return backend->sounds().empty() ? nullptr : backend->sounds().back();
    }

    // Members are built in declaration order: backend, then the player over it, then the loader
    // over the player. Moving one above the member it takes would hand it an unbuilt object. The
    // constructor body adds the files after all three exist.
    std::shared_ptr<audio::RecordingAudioBackend> backend = audio::RecordingAudioBackend::create();
    audio::MusicPlayer player{backend};
    BackgroundMusicLoader loader{&player};
};

// Each list must hold exactly one entry with the expected path and title, and empty extra fields.
TEST(BackgroundMusicTracksTest, EachPlaylistHoldsItsOneTrack)
{
    ASSERT_EQ(kBackgroundMusicTracks.size(), 1u);
    EXPECT_EQ(kBackgroundMusicTracks[0].path, kMenuPath);
    // The literal is split so the escape before "c" ends there. A hex escape would otherwise
    // swallow every hex digit that follows it.
    EXPECT_EQ(kBackgroundMusicTracks[0].title, "Kh\xE1\xBA\xAF" "c T\xC3\xAAn L\xC3\xAAn \xC4\x90\xC3\xA1");
    ASSERT_EQ(kGameplayBackgroundMusicTracks.size(), 1u);
    EXPECT_EQ(kGameplayBackgroundMusicTracks[0].path, kGameplayPath);
    EXPECT_EQ(kGameplayBackgroundMusicTracks[0].title, "Drifting Past the Reeds");
    for (const auto* list : {&kBackgroundMusicTracks, &kGameplayBackgroundMusicTracks}) {
        EXPECT_TRUE(list->front().extra1.empty());
        EXPECT_TRUE(list->front().extra2.empty());
    }
}

// A fresh loader stores only the player pointer. Nothing is ready, wanted or applied, and the
// fade-in time is zero.
TEST_F(BackgroundMusicLoaderTest, StartsWithNothingReadyWantedOrApplied)
{
    EXPECT_EQ(loader.player, &player);
    EXPECT_FALSE(loader.playlistReady[0]);
    EXPECT_FALSE(loader.playlistReady[1]);
    EXPECT_FALSE(loader.wantedPlaylist);
    EXPECT_FALSE(loader.appliedPlaylist);
    EXPECT_EQ(loader.fadeInSeconds, 0.0f);
}

// One row of the applyWantedPlaylist table: the loader state before the call and the outcome
// expected after it.
struct ApplyCase {
    const char* name;
    std::optional<uint32_t> wanted;
    bool menuReady;
    bool gameplayReady;
    std::optional<uint32_t> applied;
    // Expected afterwards: the track the player loaded (empty: the player was not called).
    std::string loadedPath;
    std::optional<uint32_t> appliedAfter;
};

TEST_F(BackgroundMusicLoaderTest, ApplyRuleTable)
{
    const std::optional<uint32_t> none;
    // From the rows: a load happens only when a playlist is wanted, its own flag is ready and it
    // is not already applied, and then appliedPlaylist takes the wanted value. "gameplay not
    // ready" keeps applied at 0 and loads nothing. "menu again after gameplay" reloads the menu
    // because applied is 1. The other playlist's readiness never changes the outcome.
    const ApplyCase cases[] = {
        {"nothing wanted", none, true, true, none, "", none},
        {"menu not ready", 0u, false, true, none, "", none},
        {"menu ready", 0u, true, false, none, kMenuPath, 0u},
        {"menu already applied", 0u, true, true, 0u, "", 0u},
        {"gameplay not ready", 1u, true, false, 0u, "", 0u},
        {"gameplay ready, nothing applied", 1u, false, true, none, kGameplayPath, 1u},
        {"gameplay ready over menu", 1u, true, true, 0u, kGameplayPath, 1u},
        {"gameplay already applied", 1u, true, true, 1u, "", 1u},
        {"menu again after gameplay", 0u, true, true, 1u, kMenuPath, 0u},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row builds its own backend, player and loader, so load counts and sounds start from
        // zero. The fixture's objects are not used here.
        auto recording = audio::RecordingAudioBackend::create();
        recording->addFile(kMenuPath, 3.0);
        recording->addFile(kGameplayPath, 4.0);
        audio::MusicPlayer music{recording};
        BackgroundMusicLoader subject{&music};
        subject.wantedPlaylist = c.wanted;
        subject.playlistReady = {c.menuReady, c.gameplayReady};
        subject.appliedPlaylist = c.applied;
        // A non-zero fade-in makes the gameplay track start at level 0, which the fade check below
        // expects.
        subject.fadeInSeconds = 2.0f;

        subject.applyWantedPlaylist();

        EXPECT_EQ(subject.appliedPlaylist, c.appliedAfter);
        if (c.loadedPath.empty()) {
            // No expected load also means the player was never started.
            EXPECT_EQ(recording->loads, 0);
            EXPECT_FALSE(music.isPlaying());
            continue;
        }
        EXPECT_EQ(recording->loads, 1);
        // A single sound shows the call loaded one track and no more.
        ASSERT_EQ(recording->sounds().size(), 1u);
        const audio::RecordingSound& sound = *recording->sounds().back();
        EXPECT_EQ(sound.path, c.loadedPath);
        EXPECT_TRUE(sound.playing);
        EXPECT_TRUE(music.isPlaying());
        // Only the gameplay music fades in from silence.
        EXPECT_EQ(sound.fadeLevel(), c.loadedPath == kGameplayPath ? 0.0f : 1.0f);
    }
}

struct WalkCase {
    const char* name;
    std::vector<audio::TrackInfo> tracks;
    uint64_t start;
};

// The cases cover empty lists, starts at or past the end, missing paths, an existing path ".", and
// the largest uint64_t start. Each must end in exactly one completion and an empty error log.
TEST(BackgroundMusicWalkTest, CompletesOnceBeforeReturningForEveryListShape)
{
    const WalkCase cases[] = {
        {"empty", {}, 0},
        {"empty, start past the end", {}, 5},
        {"one missing track", {{"no/such/one.mp3", "One", "", ""}}, 0},
        {"one track, start at the end", {{"no/such/one.mp3", "One", "", ""}}, 1},
        {"two tracks", {{"no/such/one.mp3", "One", "", ""}, {"no/such/two.mp3", "Two", "", ""}}, 0},
        {"two tracks from the second", {{"no/such/one.mp3", "One", "", ""}, {"no/such/two.mp3", "Two", "", ""}}, 1},
        {"existing file then a missing one", {{".", "Here", "", ""}, {"no/such/two.mp3", "Two", "", ""}}, 0},
        {"huge start index", {{"no/such/one.mp3", "One", "", ""}}, ~uint64_t{0}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        int completions = 0;
        // The counter is captured by reference, so a doubled or skipped completion shows as a
        // count other than one.
        BackgroundMusicLoader::downloadPlaylistFrom(c.tracks, c.start, [&completions] { completions++; });
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(log.err(), "");
    }
}

// The recorded order shows the walk calls its completion before returning. A walk started inside
// that completion also finishes before the completion continues.
TEST(BackgroundMusicWalkTest, ACompletionMayStartTheNextWalk)
{
    const std::vector<audio::TrackInfo> first = {{"no/such/a.mp3", "", "", ""}, {"no/such/b.mp3", "", "", ""}};
    const std::vector<audio::TrackInfo> second = {{"no/such/c.mp3", "", "", ""}};
    std::vector<std::string> order;
    BackgroundMusicLoader::downloadPlaylistFrom(first, 0, [&] {
        order.push_back("first done");
        BackgroundMusicLoader::downloadPlaylistFrom(second, 0, [&] { order.push_back("second done"); });
        order.push_back("first callback returns");
    });
    order.push_back("walk returned");
    EXPECT_EQ(order, (std::vector<std::string>{"first done", "second done", "first callback returns", "walk returned"}));
}

TEST(BackgroundMusicWalkTest, EmptyCompletionIsReportedAndNothingRuns)
{
    test::LogCapture log;
    const std::vector<audio::TrackInfo> tracks = {{"no/such/a.mp3", "", "", ""}};
    // An empty std::function is passed as the completion; the walk must log this error instead of
    // calling it.
    BackgroundMusicLoader::downloadPlaylistFrom(tracks, 0, {});
    EXPECT_TRUE(log.hasError("BackgroundMusicLoader: playlist download has no completion callback"));
}

// beginDownloadingThemes marks both playlists ready within the call but opens no audio engine.
// Only the later request loads the menu track, and the player then reports the title from
// kBackgroundMusicTracks.
TEST_F(BackgroundMusicLoaderTest, ThemesBecomeReadyAtOnceAndNothingPlaysUntilWanted)
{
    loader.beginDownloadingThemes();
    EXPECT_TRUE(loader.playlistReady[0]);
    EXPECT_TRUE(loader.playlistReady[1]);
    EXPECT_FALSE(loader.appliedPlaylist);
    EXPECT_EQ(backend->enginesOpened, 0);

    loader.requestPlaylist(kMenuPlaylist);
    ASSERT_NE(track(), nullptr);
    EXPECT_EQ(track()->path, kMenuPath);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.currentTrack().title, kBackgroundMusicTracks[0].title);
}

// A request made before the downloads only records wantedPlaylist. The load happens inside
// beginDownloadingThemes, once the menu playlist turns ready.
TEST_F(BackgroundMusicLoaderTest, MenuWantedBeforeTheDownloadsStartsWhenTheMenuWalkCompletes)
{
    loader.requestPlaylist(kMenuPlaylist);
    EXPECT_EQ(loader.wantedPlaylist, kMenuPlaylist);
    EXPECT_FALSE(loader.appliedPlaylist);
    EXPECT_EQ(backend->loads, 0);

    loader.beginDownloadingThemes();
    EXPECT_EQ(loader.appliedPlaylist, kMenuPlaylist);
    EXPECT_EQ(backend->loads, 1);
    ASSERT_NE(track(), nullptr);
    EXPECT_EQ(track()->path, kMenuPath);
    EXPECT_TRUE(track()->playing);
}

// With gameplay wanted first, only the gameplay track loads, one load in all, even though the menu
// playlist also turns ready.
TEST_F(BackgroundMusicLoaderTest, GameplayWantedBeforeTheDownloadsSkipsTheMenuMusic)
{
    loader.requestPlaylist(kGameplayPlaylist, 2.5f);
    loader.beginDownloadingThemes();
    EXPECT_EQ(backend->loads, 1);
    ASSERT_NE(track(), nullptr);
    EXPECT_EQ(track()->path, kGameplayPath);
    EXPECT_EQ(loader.appliedPlaylist, kGameplayPlaylist);
}

TEST_F(BackgroundMusicLoaderTest, GameplayRequestFadesInOverTheMenuMusic)
{
    loader.beginDownloadingThemes();
    loader.requestPlaylist(kMenuPlaylist);
    player.fadeOutToSilence(1.0f);
    backend->advance(1.0);

    loader.requestPlaylist(kGameplayPlaylist, 2.5f);
    EXPECT_EQ(loader.fadeInSeconds, 2.5f);
    ASSERT_EQ(backend->sounds().size(), 1u);
    audio::RecordingSound& sound = *track();
    EXPECT_EQ(sound.path, kGameplayPath);
    EXPECT_TRUE(sound.playing);
    EXPECT_EQ(sound.fadeLevel(), 0.0f);
    backend->advance(1.25);
    EXPECT_NEAR(sound.fadeLevel(), 0.5f, 1e-3);
    backend->advance(1.25);
    EXPECT_NEAR(sound.fadeLevel(), 1.0f, 1e-3);
}

// A request for the already applied playlist changes nothing. There is no new load, the sound and
// its level stay the same, it has started once, and the 0.1 s time never reaches the playing
// sound.
TEST_F(BackgroundMusicLoaderTest, SecondGameplayRequestChangesNothing)
{
    loader.beginDownloadingThemes();
    loader.requestPlaylist(kGameplayPlaylist, 2.5f);
    backend->advance(1.0);
    audio::RecordingSound* first = track();
    ASSERT_NE(first, nullptr);
    const float level = first->fadeLevel();

    loader.requestPlaylist(kGameplayPlaylist, 0.1f);
    EXPECT_EQ(backend->loads, 1);
    EXPECT_EQ(track(), first);
    EXPECT_EQ(first->fadeLevel(), level);
    EXPECT_EQ(first->starts, 1);
}

// A menu request does not overwrite fadeInSeconds, so the 9.0 s passed with it leaves 2.5 in
// place.
TEST_F(BackgroundMusicLoaderTest, MenuRequestKeepsTheGameplayFadeIn)
{
    loader.requestPlaylist(kGameplayPlaylist, 2.5f);
    loader.requestPlaylist(kMenuPlaylist, 9.0f);
    EXPECT_EQ(loader.fadeInSeconds, 2.5f);
}

// With an empty backend every load fails, yet the playlist still counts as applied. The repeated
// gameplay request therefore loads nothing, and each path's failure is logged once, by the player
// only.
TEST_F(BackgroundMusicLoaderTest, MissingFilesLeaveTheMusicSilentAndAreNotRetried)
{
    test::LogCapture log;
    auto empty = audio::RecordingAudioBackend::create();
    audio::MusicPlayer silent{empty};
    BackgroundMusicLoader subject{&silent};

    subject.beginDownloadingThemes();
    subject.requestPlaylist(kMenuPlaylist);
    subject.requestPlaylist(kGameplayPlaylist, 2.5f);
    subject.requestPlaylist(kGameplayPlaylist, 2.5f);

    EXPECT_TRUE(subject.playlistReady[0]);
    EXPECT_TRUE(subject.playlistReady[1]);
    EXPECT_EQ(subject.appliedPlaylist, kGameplayPlaylist);
    EXPECT_FALSE(silent.isPlaying());
    EXPECT_EQ(log.count("MusicPlayer: failed to load track " + kMenuPath), 1);
    EXPECT_EQ(log.count("MusicPlayer: failed to load track " + kGameplayPath), 1);
    EXPECT_FALSE(log.has("BackgroundMusicLoader"));
}

// Playlist 2 is neither menu nor gameplay. The request is logged and wantedPlaylist stays empty,
// so nothing loads.
TEST_F(BackgroundMusicLoaderTest, UnknownPlaylistIsReportedAndIgnored)
{
    test::LogCapture log;
    loader.beginDownloadingThemes();
    loader.requestPlaylist(2);
    EXPECT_TRUE(log.hasError("BackgroundMusicLoader: unknown playlist 2"));
    EXPECT_FALSE(loader.wantedPlaylist);
    EXPECT_EQ(backend->loads, 0);
}

// With a null player, the loader still moves appliedPlaylist to the menu playlist instead of
// failing.
TEST(BackgroundMusicLoaderNoPlayerTest, ApplyingWithoutAPlayerOnlyRecordsTheChoice)
{
    BackgroundMusicLoader loader{nullptr};
    loader.beginDownloadingThemes();
    loader.requestPlaylist(kMenuPlaylist);
    EXPECT_EQ(loader.appliedPlaylist, kMenuPlaylist);
}

} // namespace
} // namespace vendrel::quoravel::music
