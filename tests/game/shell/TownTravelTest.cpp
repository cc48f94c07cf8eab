/*
 * Tests the town-travel step frame by frame. A request starts a 3 s travel with one teleport cue,
 * and the town switch fires on the first frame where the travel time reaches 0.6 s. If the
 * destination still has files downloading, time holds at 0.6 s with progress at 0.2 until they
 * arrive. A failed download cancels the travel, posts one chat line and queues a travel request
 * for the current town. `WhiteStoneDownloads` lets each test decide when and how downloads finish,
 * and `CountingSwitch` records when the switch happens.
 */
#include "game/shell/TownTravel.h"

#include "game/i18n/I18n.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/world/TownAssetDownloads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace vendrel::quoravel {
namespace {

using shared::TownId;

// A manifest naming one deferred file of the white stone town, answered when the test says so.
class WhiteStoneDownloads {
public:
    // Each fetch parks its completion callback instead of finishing, so only `answer` decides the
    // outcome.
    WhiteStoneDownloads()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quoravel-travel-XXXXXX").string();
        dir = ::mkdtemp(pattern.data()) ? pattern : "quoravel-travel";
        // The temporary stream is closed at the end of this statement, so the manifest is on disk
        // before the downloads object is built.
        std::ofstream(dir + "/manifest.txt") << "assets/models/white_stone_town/hall.glb\n";
        downloads = std::make_unique<TownAssetDownloads>(
            dir + "/manifest.txt", [this](const std::string&, std::function<void(bool)> done) {
                pending.push_back(std::move(done));
            });
    }
    ~WhiteStoneDownloads()
    {
        // The downloads object is destroyed before its folder is deleted.
        downloads.reset();
        std::filesystem::remove_all(dir);
    }
    void answer(bool ok)
    {
        // The callbacks are moved out first, so a callback that queues a new fetch adds it to the
        // emptied list rather than to the one being looped over.
        auto answers = std::move(pending);
        pending.clear();
        for (auto& done : answers) {
            done(ok);
        }
    }

    std::string dir;
    std::vector<std::function<void(bool)>> pending;
    std::unique_ptr<TownAssetDownloads> downloads;
};

class CountingSwitch : public TownSwitch {
public:
    explicit CountingSwitch(GameplayState& state) : state(state) {}
    // Records the travel time at the switch and moves the state to the destination town.
    void switchToDestination() override
    {
        ++switches;
        switchedAtSeconds.push_back(state.travelSeconds);
        state.currentTown = state.travelDestination;
    }
    GameplayState& state;
    int switches = 0;
    std::vector<float> switchedAtSeconds;
};

class TownTravelTest : public ::testing::Test {
protected:
    // `state` is declared before `townSwitch`, so the reference it receives points to an object
    // that already exists.
    TownTravelTest() : townSwitch(state)
    {
        i18n::setLanguage(i18n::Language::English);
        // The cue queue is global, so it is cleared to keep the teleport count per test.
        sfx::cueRequests().pending.clear();
        state.currentTown = TownId::BlueDragonContinent;
    }
    void request(TownId destination)
    {
        state.travelDestination = destination;
        state.travelRequested = 1;
    }
    void frames(int count, float dt = 0.1f)
    {
        for (int i = 0; i < count; ++i) {
            advanceTownTravel(state, *files.downloads, townSwitch, dt);
        }
    }
    int teleportCues() const
    {
        int n = 0;
        for (const sfx::CueRequest& r : sfx::cueRequests().pending) {
            n += r.cue == sfx::SfxCue::Teleport ? 1 : 0;
        }
        return n;
    }

    GameplayState state;
    WhiteStoneDownloads files;
    CountingSwitch townSwitch;
};

TEST_F(TownTravelTest, ReadyDestinationSwapsAtSixTenthsAndEndsAtThreeSeconds)
{
    request(TownId::PineForest); // no deferred files
    // 3 s at 1/64 s per frame is exactly 192 frames.
    constexpr float dt = 1.0f / 64.0f; // exact in binary: t lands on whole frames
    int frame = 0;
    float lastProgress = 0.0f;
    bool progressRose = true;
    while (frame < 1000) {
        frames(1, dt);
        ++frame;
        if (!state.travelActive) {
            break;
        }
        progressRose = progressRose && state.travelProgress >= lastProgress;
        lastProgress = state.travelProgress;
    }
    EXPECT_EQ(teleportCues(), 1);
    ASSERT_EQ(townSwitch.switches, 1);
    // The first frame with t >= 0.6 swaps: 39 frames of 1/64 s is 0.609 s, 38 only 0.594 s.
    EXPECT_FLOAT_EQ(townSwitch.switchedAtSeconds[0], 39.0f / 64.0f);
    EXPECT_EQ(state.currentTown, TownId::PineForest);
    EXPECT_EQ(frame, 192); // 3 s
    EXPECT_TRUE(progressRose);
    EXPECT_GT(lastProgress, 0.9f);
    EXPECT_FALSE(state.travelSpawned);
    // When the travel ends, its time and progress are reset to zero.
    EXPECT_EQ(state.travelSeconds, 0.0f);
    EXPECT_EQ(state.travelProgress, 0.0f);
}

TEST_F(TownTravelTest, DownloadingHoldsAtSixTenthsWithProgressTwoTenthsThenSwapsWhenReady)
{
    request(TownId::WhiteStoneTown);
    // 80 frames × 0.125 s = 10 s, yet the time stays at 0.6 s while the file is still pending.
    frames(80, 0.125f); // 10 s of downloading
    EXPECT_EQ(townSwitch.switches, 0);
    EXPECT_NEAR(state.travelSeconds, 0.6f, 1e-5f);
    EXPECT_NEAR(state.travelProgress, 0.2f, 1e-3f);
    files.answer(true);
    frames(1, 0.125f);
    EXPECT_EQ(townSwitch.switches, 1);
    EXPECT_EQ(state.currentTown, TownId::WhiteStoneTown);
    frames(19, 0.125f); // 0.6 + 0.125 + 2.375 = 3.1
    EXPECT_FALSE(state.travelActive);
}

TEST_F(TownTravelTest, FailedDownloadCancelsWithOneChatLineAndReannouncesTheCurrentTown)
{
    state.chatMessages.clear();
    request(TownId::WhiteStoneTown);
    // 0.3 s in, still before the 0.6 s switch, when the download fails.
    frames(3);
    files.answer(false);
    frames(5);
    EXPECT_EQ(townSwitch.switches, 0);
    EXPECT_FALSE(state.travelActive);
    // The destination is reset to the current town, and that town is queued again so it is
    // announced anew.
    EXPECT_EQ(state.travelDestination, TownId::BlueDragonContinent);
    EXPECT_EQ(state.pendingTravelRequests, std::vector<TownId>{TownId::BlueDragonContinent});
    ASSERT_EQ(state.chatMessages.size(), 1u);
    EXPECT_EQ(state.chatMessages[0].channel, 2);
    EXPECT_EQ(state.chatMessages[0].sender, "System");
    EXPECT_EQ(state.chatMessages[0].text, "Could not load the destination. Check your connection and try again.");
    EXPECT_EQ(state.travelProgress, 0.0f);
}

TEST_F(TownTravelTest, RequestDuringTravelStartsTheFrameAfterItEnds)
{
    request(TownId::PineForest);
    // 8 × 0.125 s = 1.0 s, past the 0.6 s switch.
    frames(8, 0.125f); // t = 1.0, swapped
    request(TownId::BlueDragonContinent);
    frames(15, 0.125f); // t = 2.875
    EXPECT_EQ(townSwitch.switches, 1);
    // A request made during a travel stays pending; it does not restart or join the current
    // travel.
    EXPECT_TRUE(state.travelRequested);
    frames(1, 0.125f); // t = 3: the first travel ends
    EXPECT_FALSE(state.travelActive);
    EXPECT_TRUE(state.travelRequested);
    frames(1, 0.125f); // the second starts
    EXPECT_TRUE(state.travelActive);
    EXPECT_FALSE(state.travelRequested);
    frames(5, 0.125f);
    EXPECT_EQ(townSwitch.switches, 2);
    EXPECT_EQ(state.currentTown, TownId::BlueDragonContinent);
    EXPECT_EQ(teleportCues(), 2);
}

} // namespace
} // namespace vendrel::quoravel
