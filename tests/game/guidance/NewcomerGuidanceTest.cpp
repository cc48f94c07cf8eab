/*
 * Drives updateNewcomerGuidance only through GameplayState fields and reads the results back from
 * them. Two behaviours are pinned down. In progression, per-frame counters (kills, killed species,
 * pickups, level-ups) and resource counts latch evidence, which moves milestoneIndex along a chain
 * ending at 5 and posts announcement, CONQUERED, NEXT CHALLENGE, progress and death banners. In
 * pacing, posted banners leave guidanceBanners one at a time and stay on screen for a time set by
 * their style. The gate cases show that the per-frame counters are cleared even on frames where
 * nothing may be posted.
 */
#include "game/guidance/NewcomerGuidance.h"

#include "game/guidance/GuidanceBanners.h"
#include "tests/game/guidance/GuidanceTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace vendrel::quoravel;
using vendrel::quoravel::test::banner;
using vendrel::quoravel::test::expectBanner;
using shared::AnimalSpecies;
using shared::ResourceKind;

// One frame at 60 frames a second, used as update's default step.
constexpr float kFrame = 1.0f / 60.0f;

uint32_t bit(AnimalSpecies species)
{
    // The species' enum value is the bit index, so a species with value 2 gives 1u << 2 = 4.
    return 1u << static_cast<uint32_t>(species);
}

uint32_t threeBeastBits()
{
    // All three bits must be set to finish the hunting milestone, as the returning-player test
    // shows when three kinds of meat latch exactly this mask.
    return bit(AnimalSpecies::Boar) | bit(AnimalSpecies::Cow) | bit(AnimalSpecies::Buffalo);
}

// Guidance switched on and synced; the bag is open so the pacing leaves posted banners in the queue.
class NewcomerGuidanceTest : public vendrel::quoravel::test::GuidanceTest {
protected:
    void SetUp() override
    {
        GuidanceTest::SetUp();
        s().guidanceEnabled = 1;
        s().saveStateSynced = 1;
        s().bagOpen = 1;
    }

    // A player already announced on `index` with the earlier milestones' evidence latched.
    void announcedAt(int32_t index)
    {
        s().challengeAnnounced = 1;
        s().milestoneIndex = index;
        // Each latch is set only for milestones before index. For example, announcedAt(2) gives
        // firstBeastDone = firstSpoilsDone = 1, an empty mask and level 1, so milestone 2 is still
        // open. Level 3 is the evidence milestone 3 needs.
        s().firstBeastDone = index > 0 ? 1 : 0;
        s().firstSpoilsDone = index > 1 ? 1 : 0;
        s().huntedSpeciesMask = index > 2 ? threeBeastBits() : 0;
        s().playerLevel = index > 3 ? 3 : 1;
    }

    void update(float dt = kFrame) { guidance::updateNewcomerGuidance(s(), dt); }
};

// ---- Switching guidance on ----

TEST(GuidanceSwitch, OnlyASyncedPlayerOutsideADirectorRunGetsGuidance)
{
    struct Case {
        uint8_t synced;
        bool directorRun;
        uint8_t enabled;
    };
    // Rows are synced flag, director run, expected guidanceEnabled. Only the synced row outside a
    // director run switches guidance on.
    const Case cases[] = {{0, false, 0}, {1, false, 1}, {1, true, 0}, {0, true, 0}};
    for (const Case& c : cases) {
        GameplayState state;
        state.saveStateSynced = c.synced;
        guidance::switchOnGuidanceWhenSynced(state, c.directorRun);
        // The streamed values name the failing row, because this loop has no SCOPED_TRACE.
        EXPECT_EQ(state.guidanceEnabled, c.enabled) << int(c.synced) << c.directorRun;
    }
}

TEST_F(NewcomerGuidanceTest, OnceSwitchedOnAFirstKillPostsItsBanner)
{
    s().guidanceEnabled = 0;
    s().saveStateSynced = 0;
    s().killsThisFrame = 1;
    update();
    // Guidance is off and the save state is missing, so the gate is closed and the kill posts
    // nothing.
    EXPECT_TRUE(s().guidanceBanners.empty()) << "before the save state arrives";

    s().saveStateSynced = 1;
    guidance::switchOnGuidanceWhenSynced(s(), false);
    update(); // the journey is announced
    // The earlier kill was cleared by the closed-gate update, so it has to be raised again to
    // count.
    s().killsThisFrame = 1;
    update();
    // Three banners: the journey announcement, milestone 0's CONQUERED, then milestone 1 as the
    // next challenge.
    ASSERT_EQ(s().guidanceBanners.size(), 3u);
    expectBanner(s().guidanceBanners[1], banner(1, "CONQUERED", "FIRST BLOOD",
                                                "Well struck! This land is starting to learn your name."));
    EXPECT_EQ(s().guidanceBanners[2].title, "NEXT CHALLENGE");
}

// ---- Progression ----

TEST_F(NewcomerGuidanceTest, FirstFrameOfANewPlayerAnnouncesTheJourney)
{
    update();
    EXPECT_EQ(s().milestoneIndex, 0);
    EXPECT_EQ(s().challengeAnnounced, 1);
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    expectBanner(s().guidanceBanners[0], banner(0, "YOUR JOURNEY BEGINS", "TAKE DOWN YOUR FIRST BEAST",
                                                "Wild beasts roam just ahead. Tap one to strike."));
    update();
    EXPECT_EQ(s().guidanceBanners.size(), 1u); // announced once
}

TEST_F(NewcomerGuidanceTest, ReturningPlayerCompletesRowsSilentlyAndIsAnnouncedTheNext)
{
    // Level 3 and meat of all three beasts are enough evidence to latch milestones 0 to 3 in one
    // frame, with no kill at all.
    s().playerLevel = 3;
    resourceCountRef(s(), ResourceKind::BoarMeat) = 1;
    resourceCountRef(s(), ResourceKind::CowMeat) = 2;
    resourceCountRef(s(), ResourceKind::BuffaloMeat) = 1;
    update();
    EXPECT_EQ(s().milestoneIndex, 4);
    EXPECT_EQ(s().firstBeastDone, 1);
    EXPECT_EQ(s().firstSpoilsDone, 1);
    EXPECT_EQ(s().huntedSpeciesMask, threeBeastBits());
    // shownMilestoneProgress ends at 3, the beast count, with no progress banner posted for it.
    EXPECT_EQ(s().shownMilestoneProgress, 3);
    // Rows finished before the announcement post no CONQUERED. An index above 0 is announced as A
    // CHALLENGE AWAITS instead of YOUR JOURNEY BEGINS.
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    expectBanner(s().guidanceBanners[0], banner(0, "A CHALLENGE AWAITS", "BREAK THROUGH TO LEVEL 5",
                                                "One more step and you are a newcomer no longer."));
}

TEST_F(NewcomerGuidanceTest, ThirdBeastAndLevelThreeInOneFramePostOneConqueredThenTheNext)
{
    announcedAt(2);
    // Two of the three beasts are already in the mask, so the Buffalo kill finishes milestone 2
    // and level 3 finishes milestone 3 in the same frame.
    s().huntedSpeciesMask = bit(AnimalSpecies::Boar) | bit(AnimalSpecies::Cow);
    s().playerLevel = 3;
    s().levelUpsThisFrame = 1;
    s().killsThisFrame = 1;
    s().killedSpeciesThisFrame = bit(AnimalSpecies::Buffalo);
    s().killStreak = 2; // reaches 3, counted silently
    update();
    EXPECT_EQ(s().milestoneIndex, 4);
    EXPECT_EQ(s().killStreak, 3);
    // Two banners, not four: milestone 2 finishing posts nothing here, and SOLID FOUNDATION is
    // milestone 3's CONQUERED, followed by the next challenge.
    ASSERT_EQ(s().guidanceBanners.size(), 2u);
    expectBanner(s().guidanceBanners[0], banner(1, "CONQUERED", "SOLID FOUNDATION",
                                                "You forged this strength yourself. Nobody handed it to you."));
    expectBanner(s().guidanceBanners[1], banner(0, "NEXT CHALLENGE", "BREAK THROUGH TO LEVEL 5",
                                                "One more step and you are a newcomer no longer."));
}

TEST_F(NewcomerGuidanceTest, LastMilestoneEndsTheChain)
{
    announcedAt(4);
    s().playerLevel = 5;
    s().levelUpsThisFrame = 1;
    // Level 5 finishes the last milestone, and index 5 lies past the chain. The closing banner
    // shares style 1 with CONQUERED but has its own wording.
    update();
    EXPECT_EQ(s().milestoneIndex, 5);
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    expectBanner(s().guidanceBanners[0], banner(1, "NEWCOMER NO MORE", "THE WORLD OPENS",
                                                "The wide world awaits. From here the path is yours to choose."));
    // Past the chain only the cheers remain.
    s().playerLevel = 6;
    s().levelUpsThisFrame = 1;
    update();
    // Past the chain a level-up posts a style 2 LEVEL UP banner that names the new level.
    ASSERT_EQ(s().guidanceBanners.size(), 2u);
    expectBanner(s().guidanceBanners[1], banner(2, "LEVEL UP", "LEVEL 6", "You are stronger than you were a moment ago."));
}

TEST_F(NewcomerGuidanceTest, MilestoneBannersInVietnamese)
{
    // Set after SetUp saved the language, so TearDown still restores it.
    i18n::setLanguage(i18n::Language::Vietnamese);
    announcedAt(0);
    s().killsThisFrame = 1;
    update();
    EXPECT_EQ(s().milestoneIndex, 1);
    ASSERT_EQ(s().guidanceBanners.size(), 2u);
    expectBanner(s().guidanceBanners[0],
                 banner(1, "ĐÃ CHINH PHỤC", "CHIẾN CÔNG ĐẦU", "Đánh hay lắm! Vùng đất này bắt đầu biết tên bạn."));
    expectBanner(s().guidanceBanners[1], banner(0, "THỬ THÁCH TIẾP THEO", "NHẬN CHIẾN LỢI PHẨM",
                                                "Chiến lợi phẩm thuộc về kẻ thắng. Chạm vào vật phẩm rơi để nhặt."));
}

TEST_F(NewcomerGuidanceTest, ExperiencedPlayerSkipsTheChain)
{
    s().playerLevel = 5;
    // A new player already at level 5 goes straight to index 5 without an announcement. The only
    // banner is the level-up, not the chain's closing banner.
    s().levelUpsThisFrame = 1;
    update();
    EXPECT_EQ(s().milestoneIndex, 5);
    EXPECT_EQ(s().challengeAnnounced, 0);
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    EXPECT_EQ(s().guidanceBanners[0].style, kBannerStyleLevelUp);
}

TEST_F(NewcomerGuidanceTest, PartialProgressThroughTheUpdate)
{
    announcedAt(2);
    s().killsThisFrame = 1;
    s().killedSpeciesThisFrame = bit(AnimalSpecies::Boar);
    update();
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    // Progress banner, style 4, with an empty title: one of three beasts is hunted, and the body
    // counts the two that remain.
    expectBanner(s().guidanceBanners[0], banner(4, "", "HUNT THE THREE BEASTS  1/3", "2 more to go. Keep it up!"));
    // A frame with no new kill posts nothing, so progress is shown once for each change.
    update();
    EXPECT_EQ(s().guidanceBanners.size(), 1u);
}

// Inputs for one frame, followed by the latched values expected after it.
struct EvidenceCase {
    const char* name;
    int32_t kills;
    float experience;
    int32_t level;
    int32_t pickups;
    ResourceKind meat;
    uint32_t killedSpecies;
    uint8_t firstBeast;
    uint8_t firstSpoils;
    uint32_t mask;
};

TEST_F(NewcomerGuidanceTest, EvidenceIsLatched)
{
    // A kill, any experience or level 2 counts as the first beast. A pickup or chicken meat counts
    // as spoils, wood does not. Cow meat counts as spoils and sets the Cow bit, and a Rooster kill
    // sets the Rooster bit even though the Rooster is not one of the three beasts.
    const EvidenceCase cases[] = {
        {"nothing", 0, 0, 1, 0, ResourceKind::None, 0, 0, 0, 0},
        {"a kill", 1, 0, 1, 0, ResourceKind::None, bit(AnimalSpecies::Rooster), 1, 0, bit(AnimalSpecies::Rooster)},
        {"experience", 0, 0.5f, 1, 0, ResourceKind::None, 0, 1, 0, 0},
        {"level two", 0, 0, 2, 0, ResourceKind::None, 0, 1, 0, 0},
        {"a pickup", 0, 0, 1, 1, ResourceKind::None, 0, 0, 1, 0},
        {"chicken meat", 0, 0, 1, 0, ResourceKind::ChickenMeat, 0, 0, 1, 0},
        {"wood is no spoil", 0, 0, 1, 0, ResourceKind::Wood, 0, 0, 0, 0},
        {"cow meat", 0, 0, 1, 0, ResourceKind::CowMeat, 0, 0, 1, bit(AnimalSpecies::Cow)},
    };
    for (const EvidenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp and TearDown run again for each row, so every row starts from a new state inside
        // one test.
        SetUp();
        s().milestoneIndex = 3; // progression runs, no milestone completes from this evidence alone
        s().challengeAnnounced = 1;
        s().killsThisFrame = c.kills;
        s().playerExperience = c.experience;
        s().playerLevel = c.level;
        s().pickupsThisFrame = c.pickups;
        s().killedSpeciesThisFrame = c.killedSpecies;
        if (c.meat != ResourceKind::None) {
            resourceCountRef(s(), c.meat) = 1;
        }
        update();
        EXPECT_EQ(s().firstBeastDone, c.firstBeast);
        EXPECT_EQ(s().firstSpoilsDone, c.firstSpoils);
        EXPECT_EQ(s().huntedSpeciesMask, c.mask);
        TearDown();
    }
}

TEST_F(NewcomerGuidanceTest, DeathBannerOncePerDeath)
{
    // Index 5, so no milestone banner mixes with the death banner.
    announcedAt(5);
    s().milestoneIndex = 5;
    s().killStreak = 12;
    s().playerDead = 1;
    update();
    // A second dead frame posts nothing because deathBannerShown stays latched. The death also
    // resets killStreak.
    update();
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    expectBanner(s().guidanceBanners[0],
                 banner(5, "", "NOT OVER YET", "Every master has fallen. Rise and settle the score."));
    EXPECT_EQ(s().killStreak, 0);
    EXPECT_EQ(s().deathBannerShown, 1);

    s().playerDead = 0;
    update();
    // Being alive clears the latch, so the next death posts a second banner.
    EXPECT_EQ(s().deathBannerShown, 0);
    s().playerDead = 1;
    update();
    EXPECT_EQ(s().guidanceBanners.size(), 2u);
}

TEST_F(NewcomerGuidanceTest, DeathBannerInVietnamese)
{
    i18n::setLanguage(i18n::Language::Vietnamese);
    announcedAt(1);
    s().playerDead = 1;
    update();
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    expectBanner(s().guidanceBanners[0],
                 banner(5, "", "CHƯA KẾT THÚC ĐÂU", "Mọi cao thủ đều từng gục ngã. Đứng dậy và rửa hận."));
}

struct GateCase {
    const char* name;
    uint8_t enabled;
    uint8_t synced;
    uint8_t travel;
    uint8_t savedLocationPending;
};

TEST_F(NewcomerGuidanceTest, ClosedGatePostsNothingButStillClearsTheCounters)
{
    const GateCase cases[] = {
        {"guidance off", 0, 1, 0, 0},
        {"save state not synced", 1, 0, 0, 0},
        {"travelling", 1, 1, 1, 0},
        {"saved location pending", 1, 1, 0, 1},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The bag is closed, so any banner that got through would come on screen; checking both
        // the queue and bannerShowing catches it either way.
        s().bagOpen = 0;
        s().guidanceEnabled = c.enabled;
        s().saveStateSynced = c.synced;
        s().travelActive = c.travel;
        s().savedLocationPending = c.savedLocationPending;
        // Every event is raised, so anything leaking through the gate shows up in the checks
        // below.
        s().killsThisFrame = 5;
        s().killedSpeciesThisFrame = bit(AnimalSpecies::Boar);
        s().pickupsThisFrame = 1;
        s().levelUpsThisFrame = 1;
        s().playerLevel = 2;
        s().playerDead = 1;
        update();
        EXPECT_TRUE(s().guidanceBanners.empty());
        EXPECT_EQ(s().bannerShowing, 0);
        EXPECT_EQ(s().challengeAnnounced, 0);
        EXPECT_EQ(s().milestoneIndex, 0);
        EXPECT_EQ(s().killStreak, 0);
        EXPECT_EQ(s().firstBeastDone, 0);
        EXPECT_EQ(s().deathBannerShown, 0);
        // The per-frame counters are cleared even when the gate is closed, so events from closed
        // frames are never counted later.
        EXPECT_EQ(s().killsThisFrame, 0);
        EXPECT_EQ(s().killedSpeciesThisFrame, 0u);
        EXPECT_EQ(s().pickupsThisFrame, 0);
        EXPECT_EQ(s().levelUpsThisFrame, 0);
        EXPECT_EQ(bannerCues(), 0);
        TearDown();
    }
}

TEST_F(NewcomerGuidanceTest, NegativeMilestoneIndexRestartsTheChain)
{
    vendrel::test::LogCapture log;
    s().milestoneIndex = -2;
    update();
    // A negative index is logged as an error and reset to 0, and the player is then announced like
    // a new one.
    EXPECT_TRUE(log.hasError("Guidance: milestone index -2 is negative"));
    EXPECT_EQ(s().milestoneIndex, 0);
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    EXPECT_EQ(s().guidanceBanners[0].title, "YOUR JOURNEY BEGINS");
}

// ---- Pacing ----

class BannerPacingTest : public vendrel::quoravel::test::GuidanceTest {
protected:
    // Puts a banner straight into the queue, skipping progression, so only pacing is tested.
    void post(uint32_t style, const std::string& subtitle) { s().guidanceBanners.push_back(banner(style, "", subtitle, "")); }
    void update(float dt) { guidance::updateNewcomerGuidance(s(), dt); }
};

TEST_F(BannerPacingTest, DurationsByStyle)
{
    const float expected[] = {3.6f, 3.0f, 2.4f, 1.6f, 2.0f, 2.8f, 2.0f, 2.0f};
    // The last style is unknown and falls back to 2.0 s, the same as style 6.
    const uint32_t styles[] = {0, 1, 2, 3, 4, 5, 6, 0xFFFFFFFFu};
    for (size_t i = 0; i < std::size(styles); ++i) {
        SCOPED_TRACE(styles[i]);
        EXPECT_EQ(guidance::bannerDurationSeconds(styles[i]), expected[i]);
        SetUp();
        post(styles[i], "only");
        // A zero step brings the banner on screen at age 0. Two half steps then add up to exactly
        // the duration (for style 0, 1.8 + 1.8 = 3.6), and the banner ends, so it ends once its
        // age reaches its duration.
        update(0.0f);
        ASSERT_EQ(s().bannerShowing, 1);
        const float half = expected[i] * 0.5f;
        update(half);
        EXPECT_EQ(s().bannerShowing, 1);
        update(half);
        EXPECT_EQ(s().bannerShowing, 0);
        TearDown();
    }
}

TEST_F(BannerPacingTest, QueueDrainsOneAtATimeInOrderOverFrames)
{
    post(0, "a");
    post(5, "b");
    post(1, "c");
    std::vector<std::pair<std::string, int>> shown; // subtitle, frame it came on screen
    // Twelve seconds of frames, more than the 3.6 + 2.8 + 3.0 = 9.4 s the three banners need.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        const bool wasShowing = s().bannerShowing != 0;
        const std::string before = s().currentBanner.subtitle;
        update(kFrame);
        if (s().bannerShowing != 0 && (!wasShowing || s().currentBanner.subtitle != before)) {
            shown.emplace_back(s().currentBanner.subtitle, frame);
        }
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "a");
    EXPECT_EQ(shown[1].first, "b");
    EXPECT_EQ(shown[2].first, "c");
    EXPECT_EQ(shown[0].second, 0);
    // Each banner hands over in the frame its time is up: 3.6 s, then 2.8 s at 60 frames a second
    // (one frame later when the summed frame times fall just short).
    EXPECT_GE(shown[1].second - shown[0].second, 216);
    EXPECT_LE(shown[1].second - shown[0].second, 217);
    EXPECT_GE(shown[2].second - shown[1].second, 168);
    EXPECT_LE(shown[2].second - shown[1].second, 169);
    EXPECT_EQ(s().bannerShowing, 0);
    EXPECT_TRUE(s().guidanceBanners.empty());
    // One Banner cue for each banner as it comes on screen.
    EXPECT_EQ(bannerCues(), 3);
}

TEST_F(BannerPacingTest, LevelUpShowsWithoutTheBannerCue)
{
    post(2, "level");
    update(kFrame);
    EXPECT_EQ(s().bannerShowing, 1);
    EXPECT_EQ(s().currentBanner.subtitle, "level");
    // Style 2, the level-up banner, requests no cue of any kind.
    EXPECT_EQ(bannerCues(), 0);
    EXPECT_TRUE(sfx::cueRequests().pending.empty());
}

TEST_F(BannerPacingTest, ZeroFrameTimeNeverEndsABanner)
{
    post(3, "streak");
    for (int frame = 0; frame < 1000; ++frame) {
        update(0.0f);
    }
    EXPECT_EQ(s().bannerShowing, 1);
    // The age never moves, and the cue was requested once, when the banner came on, not once per
    // frame.
    EXPECT_EQ(s().bannerSeconds, 0.0f);
    EXPECT_EQ(bannerCues(), 1);
}

TEST_F(BannerPacingTest, HugeFrameTimeHandsOverOneBannerPerFrame)
{
    post(0, "a");
    post(1, "b");
    post(5, "c");
    // Even a huge step only brings the first banner on screen at age 0. Nothing is skipped, and
    // the time is not carried over.
    update(1e30f);
    EXPECT_EQ(s().currentBanner.subtitle, "a");
    EXPECT_EQ(s().bannerSeconds, 0.0f);
    update(std::numeric_limits<float>::infinity());
    // Each handover starts the next banner at age 0, so at most one banner ends per frame.
    EXPECT_EQ(s().currentBanner.subtitle, "b");
    EXPECT_EQ(s().bannerSeconds, 0.0f);
    update(1e30f);
    EXPECT_EQ(s().currentBanner.subtitle, "c");
    update(1e30f);
    EXPECT_EQ(s().bannerShowing, 0);
    EXPECT_EQ(bannerCues(), 3);
}

TEST_F(BannerPacingTest, NaNAndNegativeFrameTimesCountZero)
{
    post(3, "streak");
    update(kFrame); // comes on screen at 0 s
    update(kFrame);
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -1.0f, -std::numeric_limits<float>::infinity()}) {
        update(bad);
        EXPECT_FALSE(std::isnan(s().bannerSeconds));
        // NaN, negative and minus-infinity steps add nothing, so the age stays at the one frame
        // counted before them.
        EXPECT_EQ(s().bannerSeconds, kFrame);
    }
    // kFrame + 1.6 reaches style 3's 1.6 s, so the banner ends.
    update(1.6f);
    EXPECT_EQ(s().bannerShowing, 0);
}

TEST_F(BannerPacingTest, StandsStillWhileAModalIsOpenOrATravelRuns)
{
    post(0, "a");
    post(1, "b");
    // The step on the frame a banner appears is not added to its age, so only the second 1.0 s
    // counts.
    update(1.0f); // "a" on screen
    update(1.0f);
    ASSERT_EQ(s().bannerSeconds, 1.0f);

    s().settingsModalOpen = 1;
    // While a modal is open the 10 s step is ignored: the same banner stays up and its age is
    // unchanged.
    update(10.0f);
    EXPECT_EQ(s().currentBanner.subtitle, "a");
    EXPECT_EQ(s().bannerSeconds, 1.0f);
    s().settingsModalOpen = 0;

    s().travelActive = 1;
    update(10.0f);
    EXPECT_EQ(s().currentBanner.subtitle, "a");
    EXPECT_EQ(s().bannerSeconds, 1.0f);
    s().travelActive = 0;

    update(2.5f); // 3.5 s of 3.6
    EXPECT_EQ(s().currentBanner.subtitle, "a");
    update(0.2f);
    EXPECT_EQ(s().currentBanner.subtitle, "b");
    EXPECT_EQ(bannerCues(), 2);
}

TEST_F(BannerPacingTest, IdleFramesShowNothing)
{
    for (int frame = 0; frame < 10; ++frame) {
        update(kFrame);
    }
    EXPECT_EQ(s().bannerShowing, 0);
    EXPECT_TRUE(sfx::cueRequests().pending.empty());
}

} // namespace
