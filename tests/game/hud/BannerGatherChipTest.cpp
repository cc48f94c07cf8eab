/*
 * Checks how the HUD draws the guidance banner, the goal chip and the gather bar by reading the
 * quads written into its vertex layers. BannerFixture keeps one banner on screen, and draw clears
 * the top layer before drawing only the overlay, so each check sees one frame's quads. The tests
 * cover the alpha fade with age, the title's pop curve, what hides the banner or the chip, the
 * veil's height, the gather fill width and label, and the milestone counter on the chip.
 */
#include "game/hud/GatherAndGoalChip.h"
#include "game/hud/GuidanceBannerOverlay.h"

#include "game/i18n/I18n.h"
#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using namespace vendrel::quoravel;
using test::HudFrameFixture;
using test::kH;
using test::kW;
namespace i18n = quoravel::i18n;

struct BannerFixture : HudFrameFixture {
    BannerFixture()
    {
        state.bannerShowing = 1;
        state.currentBanner = quoravel::GuidanceBanner{0, "NEW CHALLENGE", "TAKE DOWN A BEAST", "Hunt one animal."};
    }
    std::vector<core::Vertex>& top() { return hud.batchSet.topLayer.vertices; }
    void draw()
    {
        top().clear();
        drawGuidanceBannerOverlay(hud.batchSet.topLayer, state, kW, kH);
    }
};

TEST_F(BannerFixture, FadesInAndOutWithItsAge)
{
    struct Case {
        uint32_t style;
        float age;
        float alpha; // of the banner; < 0: nothing drawn
    };
    // Style 0 fades in over 0.16 s (half alpha at 0.08) and draws nothing at age 0 or at its 3.6 s
    // end. Style 3 lasts 1.6 s and fades out over its last 0.55 s: full at 1.05, half at 1.325,
    // gone from 1.6 on.
    const Case cases[] = {
        {0, 0.0f, -1.0f}, {0, 0.08f, 0.5f},        {0, 0.16f, 1.0f},  {0, 3.6f, -1.0f},
        {3, 1.05f, 1.0f}, {3, 1.325f, 0.5f},        {3, 1.6f, -1.0f},  {3, 1.7f, -1.0f},
        {9, 0.08f, 0.5f}, {9, 2.0f - 0.275f, 0.5f}, // an unknown style lasts 2 s
    };
    for (const Case& c : cases) {
        state.currentBanner.style = c.style;
        state.bannerSeconds = c.age;
        draw();
        if (c.alpha < 0.0f) {
            EXPECT_TRUE(top().empty()) << c.style << " at " << c.age;
            continue;
        }
        ASSERT_FALSE(top().empty()) << c.style << " at " << c.age;
        // The first quad is the widest veil pill, at 0.12 of the banner's alpha.
        EXPECT_NEAR(test::quadBox(top(), 0).alpha, 0.12f * c.alpha, 1e-4f) << c.style << " at " << c.age;
    }
}

TEST(GuidanceBannerTitle, PopsFromNineteenTenthsAndSettlesAtOne)
{
    // The title starts at 1.9 times its size and reaches 1 by 0.38 s, then stays there.
    EXPECT_NEAR(guidanceBannerTitlePop(0.0f), 1.9f, 1e-5f);
    EXPECT_NEAR(guidanceBannerTitlePop(0.38f), 1.0f, 1e-5f);
    EXPECT_NEAR(guidanceBannerTitlePop(2.0f), 1.0f, 1e-5f);
    float lowest = 2.0f;
    for (float a = 0.0f; a < 0.38f; a += 0.01f) {
        lowest = std::min(lowest, guidanceBannerTitlePop(a));
    }
    // The scan in 0.01 s steps finds a low point below 1 but above 0.9.
    EXPECT_LT(lowest, 1.0f) << "a small undershoot before settling";
    EXPECT_GT(lowest, 0.9f);
}

TEST_F(BannerFixture, HiddenWhileAModalOrPanelIsOpenOrDuringTravel)
{
    state.bannerSeconds = 1.0f;
    draw();
    ASSERT_FALSE(top().empty());
    state.bagOpen = 1;
    draw();
    EXPECT_TRUE(top().empty());
    state.bagOpen = 0;
    state.travelActive = 1;
    draw();
    EXPECT_TRUE(top().empty());
}

TEST_F(BannerFixture, TheHudFrameDrawsItOnTheTopLayer)
{
    state.bannerSeconds = 1.0f;
    frame();
    // The full HUD frame writes more than 20 quads to the top layer while a banner shows, and none
    // once it stops.
    EXPECT_GT(test::quadCount(top()), 20u);
    state.bannerShowing = 0;
    frame();
    EXPECT_TRUE(top().empty());
}

TEST_F(BannerFixture, AVeilWithoutKickerStartsAtTheTitle)
{
    state.bannerSeconds = 1.0f;
    state.currentBanner.title.clear();
    state.currentBanner.body.clear();
    draw();
    // u = 1 at 1280 px; the title sits at 0.34 H, 64 px; the veil spans title top - 26 to divider + 26.
    const test::QuadBox veil = test::quadBox(top(), 0);
    const float yt = 0.34f * kH;
    // Top edge: the title's centre, minus half its 64 px height, minus the 26 px margin. Bottom
    // edge: the centre plus 32, plus 20 to the divider, plus 26.
    EXPECT_NEAR(veil.y, yt - 32.0f - 26.0f, 0.05f);
    EXPECT_NEAR(veil.y + veil.h, yt + 32.0f + 20.0f + 26.0f, 0.05f);
}

TEST_F(HudFrameFixture, GatherBarFillsWithTheHeldSecondsAndNamesTheTarget)
{
    i18n::setLanguage(i18n::Language::English);
    state.campfireEntity = 7;
    state.treeEntities = {11, 12};
    state.shellEntities = {13};
    // Entity 7 is both the campfire and a stone. Its label is the fire's, so the campfire check
    // wins.
    state.stoneEntities = {14, 7};
    struct Case {
        uint32_t target;
        const char* label;
    };
    const Case cases[] = {{7, "Tending the fire..."},
                          {12, "Collecting firewood..."},
                          {13, "Collecting shells..."},
                          {14, "Collecting stone..."},
                          {99, "Collecting..."}};
    for (const Case& c : cases) {
        EXPECT_STREQ(i18n::get(gatherLabelKey(state, c.target)), c.label) << c.target;
    }

    state.gathering = 1;
    state.targetEntity = 12;
    state.gatherSeconds = 1.2f;
    frame();
    bool found = false;
    for (size_t i = 0; i < test::quadCount(hud.batchSet.hudLayer.vertices); ++i) {
        const test::QuadBox q = test::quadBox(hud.batchSet.hudLayer.vertices, i);
        // The fill is found by its left edge, 120 px left of the 640 px centre, and its 5.33 px
        // height. A width under 239 px tells it apart from the full track.
        if (std::abs(q.x - (640.0f - 120.0f)) < 0.01f && std::abs(q.h - 5.3333335f) < 0.01f && q.w < 239.0f) {
            // 144 px is 0.6 of the 240 px track for 1.2 held seconds.
            EXPECT_NEAR(q.w, 144.0f, 0.01f);
            found = true;
        }
    }
    EXPECT_TRUE(found) << "the frame driver draws the gather fill";
}

TEST_F(HudFrameFixture, GoalChipCountsTheMilestoneAndHidesBehindPanels)
{
    i18n::setLanguage(i18n::Language::English);
    state.challengeAnnounced = 1;
    struct Case {
        int32_t milestone;
        uint32_t hunted;
        int32_t level;
        const char* counter; // nullptr: no chip
    };
    const uint32_t boarAndBuffalo = (1u << 2) | (1u << 4);
    // Index 0 counts toward 1. Index 2 counts hunted bits toward 3, and 0xFF shows 3/3 because
    // bits outside the three beasts are not counted. Index 3 shows 3/3 at level 7, index 4 shows
    // level 4 of 5, and index 5 shows no chip.
    const Case cases[] = {
        {0, 0, 1, "0/1"}, {2, boarAndBuffalo, 1, "2/3"}, {2, 0xFFu, 1, "3/3"},
        {3, 0, 7, "3/3"}, {4, 0, 4, "4/5"},              {5, 0, 9, nullptr},
    };
    for (const Case& c : cases) {
        state.milestoneIndex = c.milestone;
        state.huntedSpeciesMask = c.hunted;
        state.playerLevel = c.level;
        EXPECT_EQ(guidanceGoalChipCounter(state), c.counter != nullptr ? c.counter : "") << c.milestone;
        UITextSystem& layer = hud.batchSet.hudLayer;
        layer.vertices.clear();
        drawGuidanceGoalChip(layer, state, kW, kH, 0.0f, -1.0f);
        EXPECT_EQ(layer.vertices.empty(), c.counter == nullptr) << c.milestone;
    }

    state.milestoneIndex = 2;
    UITextSystem& layer = hud.batchSet.hudLayer;
    layer.vertices.clear();
    drawGuidanceGoalChip(layer, state, kW, kH, 0.0f, -1.0f);
    const test::QuadBox body = test::quadBox(layer.vertices, 1);
    EXPECT_NEAR(body.x + body.w / 2.0f, kW / 2.0f, 0.01f) << "centred";
    // The chip's body is centred and sits 14 px from the top with a 30 px height.
    EXPECT_NEAR(body.y, 14.0f, 0.01f);
    EXPECT_NEAR(body.h, 30.0f, 0.01f);

    // Each blocker hides the chip on its own, and is reset before the next one is tried.
    for (uint8_t* blocker : {&state.bagOpen, &state.bannerShowing, &state.travelActive}) {
        *blocker = 1;
        layer.vertices.clear();
        drawGuidanceGoalChip(layer, state, kW, kH, 0.0f, -1.0f);
        EXPECT_TRUE(layer.vertices.empty());
        *blocker = 0;
    }
    state.guidanceBanners.push_back(quoravel::GuidanceBanner{});
    layer.vertices.clear();
    drawGuidanceGoalChip(layer, state, kW, kH, 0.0f, -1.0f);
    EXPECT_TRUE(layer.vertices.empty()) << "a waiting banner hides the chip";
}

} // namespace
