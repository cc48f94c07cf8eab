/*
 * Tests the guidance banner queue and the functions that feed it: the cheers and the challenge
 * announcements. It uses the GuidanceTest fixture's gameplay state s() and the banner and
 * expectBanner helpers. postBanner is checked through a table of queue contents and posted styles,
 * which fixes which styles merge into a waiting banner, which are dropped when four are queued,
 * and which always append. The level-up, kill-streak, milestone-progress, announcement and
 * partial-progress functions are driven by setting state fields and reading back the queued
 * banners, in English and Vietnamese. Failure paths are checked to log an error and leave the
 * state untouched.
 */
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
using vendrel::quoravel::test::GuidanceTest;
using shared::AnimalSpecies;

// Collects each waiting banner's style in queue order, so a whole queue can be compared in one
// assertion.
std::vector<uint32_t> styles(const GuidanceBannerQueue& queue)
{
    std::vector<uint32_t> out;
    for (const GuidanceBanner& waiting : queue) {
        out.push_back(waiting.style);
    }
    return out;
}

// ---- Joining the queue ----

struct PostCase {
    const char* name;
    std::vector<uint32_t> queued; // styles already waiting, each with subtitle "old"
    uint32_t posted;
    std::vector<uint32_t> expectedStyles;
    int mergedAt; // index that now carries the new texts; -1 none; queue size - 1 when appended
};

class PostBannerTest : public ::testing::TestWithParam<PostCase> {};

TEST_P(PostBannerTest, MergesDropsOrAppends)
{
    const PostCase& c = GetParam();
    GuidanceBannerQueue queue;
    for (const uint32_t style : c.queued) {
        // Every pre-queued banner has the subtitle "old", so any entry showing "new" is the one
        // postBanner merged into or appended.
        queue.push_back(banner(style, "t", "old", "b"));
    }
    guidance::postBanner(queue, banner(c.posted, "new title", "new", "new body"));
    EXPECT_EQ(styles(queue), c.expectedStyles);
    for (size_t i = 0; i < queue.size(); ++i) {
        // Only the mergedAt entry may carry the new texts and every other entry must keep "old",
        // which proves a merge changes one entry and leaves the order in place.
        const bool carriesNew = static_cast<int>(i) == c.mergedAt;
        EXPECT_EQ(queue[i].subtitle, carriesNew ? "new" : "old") << "entry " << i;
        if (carriesNew) {
            EXPECT_EQ(queue[i].title, "new title");
            EXPECT_EQ(queue[i].body, "new body");
        }
    }
}

// In this table, styles 0 and 1 never merge. Style 2 merges into the first 2 even in a full queue.
// Style 3 merges into the first 3; otherwise it appends while fewer than four are queued and is
// dropped at four. Style 4 merges only with 4. Style 5 appends even past four. The unknown style 9
// is not treated as a cheer: it appends past four as well.
INSTANTIATE_TEST_SUITE_P(
    Rules, PostBannerTest,
    ::testing::Values(
        PostCase{"EmptyQueueTakesACheer", {}, 2, {2}, 0},
        PostCase{"CheerMergesIntoFirstOfItsStyleInPlace", {0, 3, 1, 3}, 3, {0, 3, 1, 3}, 1},
        PostCase{"LevelUpMergesEvenWhenFull", {0, 1, 2, 5}, 2, {0, 1, 2, 5}, 2},
        PostCase{"ProgressMergesOnlyWithProgress", {3, 2}, 4, {3, 2, 4}, 2},
        PostCase{"UnmatchedCheerDroppedAtFour", {0, 1, 5, 0}, 3, {0, 1, 5, 0}, -1},
        PostCase{"UnmatchedCheerAppendedAtThree", {0, 1, 5}, 3, {0, 1, 5, 3}, 3},
        PostCase{"DeathAppendedPastFour", {0, 1, 5, 0}, 5, {0, 1, 5, 0, 5}, 4},
        PostCase{"AnnouncementsNeverMerge", {0}, 0, {0, 0}, 1},
        PostCase{"MilestonesNeverMerge", {1, 1, 1, 1}, 1, {1, 1, 1, 1, 1}, 4},
        PostCase{"UnknownStyleIsNotACheer", {9, 9, 9, 9}, 9, {9, 9, 9, 9, 9}, 4}),
    [](const ::testing::TestParamInfo<PostCase>& info) { return std::string(info.param.name); });

// ---- Level-up ----

TEST_F(GuidanceTest, LevelUpNeedsALevelUpThisFrame)
{
    // A level alone posts nothing; cheerLevelUp also needs levelUpsThisFrame above zero.
    s().playerLevel = 4;
    guidance::cheerLevelUp(s());
    EXPECT_TRUE(s().guidanceBanners.empty());

    s().levelUpsThisFrame = 1;
    guidance::cheerLevelUp(s());
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    // The level-up banner is style 2, with the current playerLevel in its subtitle.
    expectBanner(s().guidanceBanners[0],
                 banner(2, "LEVEL UP", "LEVEL 4", "You are stronger than you were a moment ago."));
}

TEST_F(GuidanceTest, TwoLevelUpsBeforeShowingLeaveOneBannerWithTheLaterLevel)
{
    s().levelUpsThisFrame = 1;
    s().playerLevel = 2;
    guidance::cheerLevelUp(s());
    s().playerLevel = 3;
    // The second call in the same frame merges into the waiting style-2 banner instead of adding
    // another, so its texts replace the first ones.
    guidance::cheerLevelUp(s());
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    EXPECT_EQ(s().guidanceBanners[0].subtitle, "LEVEL 3");
}

// ---- Kill streak ----

struct StreakCase {
    const char* name;
    int32_t streak;
    float idle;
    float dt;
    int32_t kills;
    bool announce;
    int32_t expectedStreak;
    const char* subtitle; // nullptr: nothing posted
    const char* body;
};

class KillStreakTest : public GuidanceTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(KillStreakTest, CountsAndCheers)
{
    const StreakCase& c = GetParam();
    s().killStreak = c.streak;
    s().killStreakIdleSeconds = c.idle;
    s().killsThisFrame = c.kills;
    // cheerKillStreak adds this frame's kills to the streak and advances the idle clock by dt. It
    // posts a style-3 banner only when announce is set and the new count reaches a threshold.
    guidance::cheerKillStreak(s(), c.dt, c.announce);
    EXPECT_EQ(s().killStreak, c.expectedStreak);
    // Whatever dt is, the idle clock must stay a number, and any kill resets it to zero.
    EXPECT_FALSE(std::isnan(s().killStreakIdleSeconds));
    if (c.kills > 0) {
        EXPECT_EQ(s().killStreakIdleSeconds, 0.0f);
    }
    if (c.subtitle == nullptr) {
        EXPECT_TRUE(s().guidanceBanners.empty());
        return;
    }
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    expectBanner(s().guidanceBanners[0], banner(3, "", c.subtitle, c.body));
}

// NaN and infinity feed the frame-time rows; kMax checks that the streak sum saturates instead of
// wrapping.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Thresholds are 3, 5, 10 and 50, with the bodies "On a roll!" at 3, "Unstoppable!" at 5 and "The
// wilds tremble!" from 10. Jumping past several thresholds posts one banner with the final count.
// More than 10 s of idle time ends the streak before this frame's kills count: 0 + 11 s gives a
// streak of 1, while 9 + 1 s keeps it. NaN or negative dt adds no time, infinite dt ends the
// streak, and a sum past the int32 maximum stops at that maximum.
INSTANTIATE_TEST_SUITE_P(
    Table, KillStreakTest,
    ::testing::Values(
        StreakCase{"ThreeKillsFromZero", 0, 0, 0.016f, 3, true, 3, "KILL STREAK x3", "On a roll!"},
        StreakCase{"FourToTwelveCrossesTwoButPostsOne", 4, 0, 0.016f, 8, true, 12, "KILL STREAK x12",
                   "The wilds tremble!"},
        StreakCase{"ReachingFive", 4, 0, 0.016f, 1, true, 5, "KILL STREAK x5", "Unstoppable!"},
        StreakCase{"NineToTen", 9, 0, 0.016f, 1, true, 10, "KILL STREAK x10", "The wilds tremble!"},
        StreakCase{"ReachingFifty", 49, 0, 0.016f, 1, true, 50, "KILL STREAK x50", "The wilds tremble!"},
        StreakCase{"FiftyToFiftyFivePostsNothing", 50, 0, 0.016f, 5, true, 55, nullptr, nullptr},
        StreakCase{"BetweenThresholdsPostsNothing", 5, 0, 0.016f, 1, true, 6, nullptr, nullptr},
        StreakCase{"SilentWhenNotAnnounced", 0, 0, 0.016f, 3, false, 3, nullptr, nullptr},
        StreakCase{"ElevenIdleSecondsRestartTheStreak", 2, 0, 11.0f, 1, true, 1, nullptr, nullptr},
        StreakCase{"ExactlyTenIdleSecondsKeepIt", 2, 9.0f, 1.0f, 1, true, 3, "KILL STREAK x3", "On a roll!"},
        StreakCase{"TimeoutWithoutKillsEndsTheStreak", 7, 10.0f, 0.5f, 0, true, 0, nullptr, nullptr},
        StreakCase{"NoKillsKeepTheStreak", 7, 0, 0.5f, 0, true, 7, nullptr, nullptr},
        StreakCase{"NaNFrameTimeCountsZero", 2, 9.9f, kNaN, 1, true, 3, "KILL STREAK x3", "On a roll!"},
        StreakCase{"NegativeFrameTimeCountsZero", 2, 9.9f, -100.0f, 1, true, 3, "KILL STREAK x3", "On a roll!"},
        StreakCase{"InfiniteFrameTimeEndsTheStreak", 2, 0, kInf, 1, true, 1, nullptr, nullptr},
        StreakCase{"HugeKillCountSaturates", 10, 0, 0.016f, kMax, true, kMax, "KILL STREAK x2147483647",
                   "The wilds tremble!"}),
    [](const ::testing::TestParamInfo<StreakCase>& info) { return std::string(info.param.name); });

TEST_F(GuidanceTest, NaNFrameTimeLeavesTheIdleClockUsable)
{
    s().killStreak = 4;
    s().killStreakIdleSeconds = 9.0f;
    // The NaN step adds nothing and leaves 9 s on the clock. The next 1.5 s brings it to 10.5,
    // past the 10 s limit, so the streak of 4 ends with no kills this frame.
    guidance::cheerKillStreak(s(), kNaN, true);
    EXPECT_EQ(s().killStreakIdleSeconds, 9.0f);
    guidance::cheerKillStreak(s(), 1.5f, true);
    EXPECT_EQ(s().killStreak, 0);
}

// ---- Milestone progress ----

TEST_F(GuidanceTest, ProgressByMilestoneKind)
{
    s().firstBeastDone = 1;
    s().firstSpoilsDone = 0;
    // Rooster and rabbit bits (0, 1) and an unknown high bit do not count towards the three beasts.
    s().huntedSpeciesMask = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4) | (1u << 9);
    s().playerLevel = 4;
    // Rows follow kNewcomerMilestones. First beast done gives 1 and spoils not done gives 0. The
    // three-beasts row counts bits 3 and 4 to give 2, and both level rows report playerLevel 4.
    const int32_t expected[] = {1, 0, 2, 4, 4};
    for (size_t row = 0; row < guidance::kNewcomerMilestones.size(); ++row) {
        EXPECT_EQ(guidance::newcomerMilestoneProgress(s(), guidance::kNewcomerMilestones[row]), expected[row])
            << "row " << row;
    }
    guidance::NewcomerMilestone unknown = guidance::kNewcomerMilestones[0];
    unknown.kind = 7;
    EXPECT_EQ(guidance::newcomerMilestoneProgress(s(), unknown), 0);
}

// ---- Challenge announcement ----

struct AnnounceCase {
    int32_t index;
    int32_t titleKey;
    GuidanceBanner expected;
    int32_t progress;
};

TEST_F(GuidanceTest, AnnouncesEachMilestoneAndReturnsItsProgress)
{
    s().firstBeastDone = 1;
    s().huntedSpeciesMask = 1u << 2;
    s().playerLevel = 2;
    // Each case holds the milestone index, the title key, the expected banner and the returned
    // progress. The key picks the title line, and the index picks the subtitle and body. Progress
    // follows newcomerMilestoneProgress: bit 2 of the mask counts as one beast, and the level rows
    // return playerLevel 2.
    const AnnounceCase cases[] = {
        {0, 579,
         banner(0, "YOUR JOURNEY BEGINS", "TAKE DOWN YOUR FIRST BEAST",
                "Wild beasts roam just ahead. Tap one to strike."),
         1},
        {1, 581,
         banner(0, "NEXT CHALLENGE", "CLAIM YOUR SPOILS",
                "Spoils belong to the victor. Tap a dropped item to pick it up."),
         0},
        {2, 580,
         banner(0, "A CHALLENGE AWAITS", "HUNT THE THREE BEASTS",
                "Boar, cow and buffalo. Bring down all three to earn the hunter's name."),
         1},
        {3, 581, banner(0, "NEXT CHALLENGE", "BREAK THROUGH TO LEVEL 3", "Every fight makes you stronger. Keep hunting."),
         2},
        {4, 581,
         banner(0, "NEXT CHALLENGE", "BREAK THROUGH TO LEVEL 5", "One more step and you are a newcomer no longer."),
         2},
    };
    for (const AnnounceCase& c : cases) {
        SCOPED_TRACE(c.index);
        // State is reset on each pass, so every case starts unannounced and with no progress
        // shown.
        s().guidanceBanners.clear();
        s().challengeAnnounced = 0;
        s().shownMilestoneProgress = -1;
        s().milestoneIndex = c.index;
        EXPECT_EQ(guidance::announceNewcomerChallenge(s(), i18n::StringKey{c.titleKey}), c.progress);
        EXPECT_EQ(s().challengeAnnounced, 1);
        EXPECT_EQ(s().shownMilestoneProgress, c.progress);
        ASSERT_EQ(s().guidanceBanners.size(), 1u);
        expectBanner(s().guidanceBanners[0], c.expected);
    }
}

TEST_F(GuidanceTest, AnnouncementInVietnamese)
{
    // Switching the language changes all three texts of the same milestone banner.
    i18n::setLanguage(i18n::Language::Vietnamese);
    s().milestoneIndex = 3;
    guidance::announceNewcomerChallenge(s(), i18n::StringKey{580});
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    expectBanner(s().guidanceBanners[0], banner(0, "THỬ THÁCH ĐANG CHỜ", "ĐỘT PHÁ CẤP 3",
                                                "Mỗi trận chiến giúp bạn mạnh hơn. Tiếp tục săn nào."));
}

TEST_F(GuidanceTest, AnnouncingWithoutAMilestoneLogsAndPostsNothing)
{
    // Index 5 is one past the last of the five rows, and -1 and 1000 are also out of range. Each
    // returns 0, logs the same error format and leaves the announced flag and shown progress as
    // they were.
    for (const int32_t index : {5, -1, 1000}) {
        vendrel::test::LogCapture log;
        s().milestoneIndex = index;
        s().challengeAnnounced = 0;
        s().shownMilestoneProgress = 3;
        EXPECT_EQ(guidance::announceNewcomerChallenge(s(), i18n::StringKey{579}), 0);
        EXPECT_TRUE(log.hasError("Guidance: milestone index " + std::to_string(index) + " has no milestone"));
        EXPECT_TRUE(s().guidanceBanners.empty());
        EXPECT_EQ(s().challengeAnnounced, 0);
        EXPECT_EQ(s().shownMilestoneProgress, 3);
    }
}

// ---- Partial progress ----

TEST_F(GuidanceTest, PartialProgressCheersEachNewBeastOnce)
{
    // The counted three-beasts milestone sits at index 2; shownMilestoneProgress records the last
    // count that was cheered.
    s().milestoneIndex = 2;
    s().shownMilestoneProgress = 0;
    s().huntedSpeciesMask = 1u << static_cast<uint32_t>(AnimalSpecies::Boar);
    guidance::cheerNewcomerPartialProgress(s());
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    // Partial progress is posted as style 4, with count/3 after the milestone subtitle and the
    // number still missing in the body.
    expectBanner(s().guidanceBanners[0], banner(4, "", "HUNT THE THREE BEASTS  1/3", "2 more to go. Keep it up!"));
    EXPECT_EQ(s().shownMilestoneProgress, 1);

    // With the same mask and shownMilestoneProgress already at 1, no new banner is posted.
    guidance::cheerNewcomerPartialProgress(s());
    EXPECT_EQ(s().guidanceBanners.size(), 1u);

    // A second beast before the first cheer was shown updates the waiting banner.
    s().huntedSpeciesMask |= 1u << static_cast<uint32_t>(AnimalSpecies::Buffalo);
    // The new count merges into the waiting style-4 banner, as postBanner does for progress, so
    // the queue still holds one banner, now at 2/3.
    guidance::cheerNewcomerPartialProgress(s());
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    expectBanner(s().guidanceBanners[0], banner(4, "", "HUNT THE THREE BEASTS  2/3", "1 more to go. Keep it up!"));
}

TEST_F(GuidanceTest, PartialProgressInVietnamese)
{
    i18n::setLanguage(i18n::Language::Vietnamese);
    s().milestoneIndex = 2;
    s().huntedSpeciesMask = 1u << static_cast<uint32_t>(AnimalSpecies::Cow);
    guidance::cheerNewcomerPartialProgress(s());
    ASSERT_EQ(s().guidanceBanners.size(), 1u);
    expectBanner(s().guidanceBanners[0], banner(4, "", "SĂN BA LOÀI THÚ  1/3", "Còn 2 nữa thôi. Tiếp tục nào!"));
}

TEST_F(GuidanceTest, PartialProgressOnlyForCountedMilestones)
{
    s().playerLevel = 4;
    s().firstBeastDone = 1;
    // Indexes 0, 1, 3 and 4 get no partial cheer even though their progress is above the shown 0,
    // and the shown value is left unchanged.
    for (const int32_t index : {0, 1, 3, 4}) {
        s().milestoneIndex = index;
        s().shownMilestoneProgress = 0;
        guidance::cheerNewcomerPartialProgress(s());
        EXPECT_TRUE(s().guidanceBanners.empty()) << index;
        EXPECT_EQ(s().shownMilestoneProgress, 0) << index;
    }
    // An index with no milestone logs the same error as the announcement does and posts nothing.
    vendrel::test::LogCapture log;
    s().milestoneIndex = 5;
    guidance::cheerNewcomerPartialProgress(s());
    EXPECT_TRUE(s().guidanceBanners.empty());
    EXPECT_TRUE(log.hasError("Guidance: milestone index 5 has no milestone"));
}

// ---- Composition in both languages ----

TEST_F(GuidanceTest, CheersInVietnamese)
{
    i18n::setLanguage(i18n::Language::Vietnamese);
    s().levelUpsThisFrame = 1;
    s().playerLevel = 7;
    guidance::cheerLevelUp(s());
    s().killsThisFrame = 5;
    // The streak starts at 0, so five kills reach the threshold of 5. The two different styles do
    // not merge, so both banners stay in call order.
    guidance::cheerKillStreak(s(), 0.016f, true);
    ASSERT_EQ(s().guidanceBanners.size(), 2u);
    expectBanner(s().guidanceBanners[0], banner(2, "LÊN CẤP", "CẤP 7", "Bạn đã mạnh hơn so với khoảnh khắc trước."));
    expectBanner(s().guidanceBanners[1], banner(3, "", "LIÊN TRẢM x5", "Không thể cản phá!"));
}

} // namespace
