/*
 * Tests the HUD skill tree, guild and mission panels on a 1280 by 720 screen. Panels26 builds on
 * the shared panel fixture and sets English before and after each test. skillFrame draws one skill
 * tree frame into the modal layer and ends the frame. The tests check layout helpers directly
 * (scale, node squares, connector rectangles, row heights, tile positions) and look up drawn text
 * in the layers by string, size and colour. FakePresenter supplies the mission modal with a
 * description and objectives that each test sets.
 */
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/hud/MissionModal.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/hud/SectElderPanel.h"
#include "game/hud/SkillTreeModal.h"
#include "game/i18n/I18n.h"
#include "game/profiles/SkillId.h"
#include "tests/game/hud/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using quoravel::GameplayState;
using quoravel::quests::QuestObjective;
namespace i18n = quoravel::i18n;

constexpr uint32_t kGuildScreenW = 1280;
constexpr uint32_t kGuildScreenH = 720;

struct Panels26 : test::PanelFixture {
    Panels26() { i18n::setLanguage(i18n::Language::English); }
    // Restoring English after a test that switched language keeps later tests from inheriting it.
    ~Panels26() override { i18n::setLanguage(i18n::Language::English); }

    void skillFrame()
    {
        drawMmoSkillTreeModal(set.modalLayer, state, input, nullptr, kGuildScreenW, kGuildScreenH, set.modalIcons, set.topLayer);
        endFrame();
    }
};

TEST(SkillTreeScale, FollowsTheScreenWidth)
{
    // The scale is 0.8 at a width of 500 and smaller at 400; at 41 and at 10 it stops at the same
    // floor of 0.8 / 460.
    EXPECT_FLOAT_EQ(skillTreeScale(500), 0.8f);
    EXPECT_NEAR(skillTreeScale(400), 0.626087f, 1e-6f);
    EXPECT_FLOAT_EQ(skillTreeScale(41), 0.8f / 460.0f);
    EXPECT_FLOAT_EQ(skillTreeScale(10), 0.8f / 460.0f);
}

TEST_F(Panels26, TreeIsCentredInItsContentWidthAndConnectorsBendOnlyWhenNeeded)
{
    const std::vector<MockSkillNode> nodes = getMockSkillTree();
    ASSERT_EQ(nodes.size(), 11u);
    const SkillTreeLayout layout = skillTreeLayout(state, kGuildScreenW, kGuildScreenH, nodes);
    const float s = layout.config.scale;
    // The tree starts 8 * s to the right of the content origin and is 400 * s tall.
    EXPECT_NEAR(layout.treeLeft, layout.config.originX + 8.0f * s, 1e-3f);
    EXPECT_NEAR(layout.treeBottom, layout.treeTop + 400.0f * s, 1e-3f);
    const auto centre = [&](int id) {
        const HudRect r = layout.nodeSquare(nodes[static_cast<size_t>(id - 1)]);
        return std::pair<float, float>{r.x + r.width / 2.0f, r.y + r.height / 2.0f};
    };
    HudRect rects[3];
    const auto [q2x, q2y] = centre(2);
    const auto [n6x, n6y] = centre(6);
    // Node 2 to node 6 needs two rectangles and no bend; node 2 to node 3 needs three.
    EXPECT_EQ(skillTreeConnectorRects(rects, q2x, q2y, n6x, n6y, s), 2u);
    const auto [n3x, n3y] = centre(3);
    ASSERT_EQ(skillTreeConnectorRects(rects, q2x, q2y, n3x, n3y, s), 3u);
    // The middle rectangle of a bent connector is the horizontal bar: it spans the two centres
    // plus 2 * s and sits halfway between their heights.
    EXPECT_NEAR(rects[1].width, n3x - q2x + 2.0f * s, 1e-3f);
    EXPECT_NEAR(rects[1].y, (q2y + n3y) / 2.0f - s, 1e-3f);
}

TEST_F(Panels26, PressingANodePicksItsSkillUpOnce)
{
    state.skillTreeOpen = 1;
    const std::vector<MockSkillNode> nodes = getMockSkillTree();
    const SkillTreeLayout layout = skillTreeLayout(state, kGuildScreenW, kGuildScreenH, nodes);
    const HudRect node11 = layout.nodeSquare(nodes[10]);
    // The right and bottom edges count as over the node.
    pointer(node11.x + node11.width, node11.y + node11.height, true);
    skillFrame();
    // The press picks up node 11's skill and icon and marks the pointer as over the UI, so the
    // world behind does not take the click.
    EXPECT_EQ(state.draggedSkillId, quoravel::combat::skillIdFromKey("wuxia_skill_11"));
    EXPECT_EQ(state.draggedSkillIcon, "skill_ultimate");
    EXPECT_EQ(state.pointerOverUi, 1);
    // After the id is cleared, a frame with the button still held picks nothing up, so a skill is
    // picked only on a fresh press.
    state.draggedSkillId = quoravel::combat::SkillId{};
    skillFrame(); // still held
    EXPECT_EQ(state.draggedSkillId, quoravel::combat::SkillId{});
}

TEST_F(Panels26, ClosingFrameDrawsNoTree)
{
    state.skillTreeOpen = 1;
    // The panel is 460 by 600 times s, centred on the screen; the press at 26 * s in from its
    // top-right corner closes the tree on this frame.
    const float s = skillTreeScale(kGuildScreenW);
    const float x = (1280.0f - 460.0f * s) / 2.0f;
    const float y = (720.0f - 600.0f * s) / 2.0f;
    pointer(x + 460.0f * s - 26.0f * s, y + 26.0f * s, true);
    skillFrame();
    EXPECT_EQ(state.skillTreeOpen, 0);
    // No connector (2 s wide or high) and no node shadow.
    for (const test::PanelQuad& q : test::panelQuads(set.modalLayer, kGuildScreenW, kGuildScreenH)) {
        const bool thin = std::fabs(q.w - 2.0f * s) < 0.05f || std::fabs(q.h - 2.0f * s) < 0.05f;
        EXPECT_FALSE(!q.glyph && thin && test::sameColour(q.colour, kSkillTreeConnectorLineColor));
        EXPECT_FALSE(!q.glyph && test::sameColour(q.colour, kSkillTreeNodeShadowColor) && q.alpha < 0.6f);
    }
    EXPECT_TRUE(set.topLayer.vertices.empty());
}

TEST_F(Panels26, InfoStripTextsStartAtTheSameXWithOrWithoutAnIcon)
{
    SkillTreeVisualConfig config;
    config.scale = 1.0f;
    config.originX = 100.0f;
    config.contentWidth = 400.0f;
    MockSkillNode node;
    node.name = "Palm";
    node.level = 3;
    // The same node is drawn once with an icon and once with an empty icon name, and the name must
    // land at x 176 both times.
    for (const char* icon : {"icon_diamond", ""}) {
        SCOPED_TRACE(icon);
        clearLayers();
        node.iconName = icon;
        drawSkillTreeInfoPanel(set.modalLayer, set.modalIcons, &node, 200.0f, config, kGuildScreenW, kGuildScreenH);
        const float x = text.find(set.modalLayer, "Palm", 21.0f, kSkillTreeInfoNameColor);
        EXPECT_NEAR(x, 100.0f + 76.0f, 3.0f);
        EXPECT_TRUE(text.has(set.modalLayer, std::string(i18n::get(i18n::StringKey{175})) + "3", 16.0f,
                             kSkillTreeInfoLevelColor));
    }
    clearLayers();
    // Without a node the strip shows only the hint text.
    drawSkillTreeInfoPanel(set.modalLayer, set.modalIcons, nullptr, 200.0f, config, kGuildScreenW, kGuildScreenH);
    EXPECT_TRUE(text.has(set.modalLayer, i18n::get(i18n::StringKey{176}), 15.0f, kSkillTreeInfoHintColor));
}

TEST_F(Panels26, GuildTabsSwitchOnlyToTheOtherView)
{
    state.sectElderPanelOpen = 1;
    const float s = 0.8f;
    // The guild panel is 824 by 500 times 0.8, centred; the tab buttons start 362 * s down and are
    // 62 * s apart.
    const float x = (1280.0f - 824.0f * s) / 2.0f;
    const float y = (720.0f - 500.0f * s) / 2.0f;
    // The tab sequence 0, 1, 1 includes a second press on the tab already shown, which must leave
    // the page as it is.
    for (const int tab : {0, 1, 1}) {
        pointer(x + 60.0f * s, y + (362.0f + 62.0f * static_cast<float>(tab) + 20.0f) * s, true);
        clearLayers();
        drawGuildPanel(set.modalLayer, state, kGuildScreenW, kGuildScreenH, input, set.modalIcons);
        endFrame();
        EXPECT_EQ(state.sectElderPage, tab);
        // Releasing between presses makes each press fresh.
        pointer(0.0f, 0.0f, false);
        endFrame();
    }
    EXPECT_TRUE(text.has(set.modalLayer, i18n::get(i18n::StringKey{578}), 15.0f * s, kHudTextDanger));
}

TEST(SectRows, ShrinkOnSmallWindowsAndStopAt82)
{
    // The row height is (height - 24) / 4 on a short panel and stops at 82 on a tall one.
    EXPECT_FLOAT_EQ(sectElderSectRowHeight(282.0f * 0.8f, 0.8f), (282.0f * 0.8f - 24.0f) / 4.0f);
    EXPECT_FLOAT_EQ(sectElderSectRowHeight(500.0f, 1.0f), 82.0f);
}

TEST_F(Panels26, CachedParagraphsRewrapOnceAfterALanguageChange)
{
    state.sectElderPanelOpen = 1;
    state.sectElderPage = 1;
    drawGuildPanel(set.modalLayer, state, kGuildScreenW, kGuildScreenH, input, set.modalIcons);
    HudParagraphCache& cache = sectElderParagraphCaches().explanationCache;
    EXPECT_EQ(cache.text, i18n::get(i18n::StringKey{572}));
    // An unchanged data pointer after another frame is taken as a sign that the lines were not
    // wrapped again.
    const std::string* englishLines = cache.lines.data();
    drawGuildPanel(set.modalLayer, state, kGuildScreenW, kGuildScreenH, input, set.modalIcons);
    EXPECT_EQ(cache.lines.data(), englishLines); // not wrapped again

    // After the language switch the cached text must follow the new language, and the lines are
    // wrapped once more, then reused.
    i18n::setLanguage(i18n::Language::Vietnamese);
    drawGuildPanel(set.modalLayer, state, kGuildScreenW, kGuildScreenH, input, set.modalIcons);
    EXPECT_EQ(cache.text, i18n::get(i18n::StringKey{572}));
    const std::string* vietnameseLines = cache.lines.data();
    drawGuildPanel(set.modalLayer, state, kGuildScreenW, kGuildScreenH, input, set.modalIcons);
    EXPECT_EQ(cache.lines.data(), vietnameseLines);
    // Page 0 fills the footnote cache instead of the explanation cache.
    state.sectElderPage = 0;
    drawGuildPanel(set.modalLayer, state, kGuildScreenW, kGuildScreenH, input, set.modalIcons);
    EXPECT_EQ(sectElderParagraphCaches().footnoteCache.text, i18n::get(i18n::StringKey{557}));
}

TEST_F(Panels26, BannerTitleIsCutByWholeCharacters)
{
    const UITextSystem& layer = set.modalLayer;
    const float size = 20.0f;
    const std::string title = "Four Sects";
    const float width = measureUiTextWidth(layer.atlas, title, size);
    // A title that exactly fits is returned unchanged; 1 px less gives a shorter text ending in
    // "..."; a width below that of "..." alone gives an empty string.
    EXPECT_EQ(sectElderBannerTitle(layer, title, size, width), title);
    const std::string cut = sectElderBannerTitle(layer, title, size, width - 1.0f);
    EXPECT_LT(cut.size(), title.size() + 3);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_EQ(sectElderBannerTitle(layer, title, size, measureUiTextWidth(layer.atlas, "...", size) - 1.0f), "");

    // "đêê" in UTF-8: every cut ends on a character boundary.
    const std::string vietnamese = "\xC4\x91\xC3\xAA\xC3\xAA\xC4\x91\xC3\xAA";
    const float full = measureUiTextWidth(layer.atlas, vietnamese, size);
    // Narrowing in 3 px steps, the text before "..." must be a prefix of the title whose length is
    // a multiple of two bytes, so no cut splits one of the two-byte characters.
    for (float maxWidth = full - 1.0f; maxWidth > 0.0f; maxWidth -= 3.0f) {
        const std::string shortened = sectElderBannerTitle(layer, vietnamese, size, maxWidth);
        if (shortened.empty()) {
            continue;
        }
        const std::string head = shortened.substr(0, shortened.size() - 3);
        EXPECT_EQ(vietnamese.compare(0, head.size(), head), 0);
        EXPECT_TRUE(head.size() == 0 || head.size() == 2 || head.size() == 4 || head.size() == 6 || head.size() == 8)
            << head.size();
    }
}

struct FakePresenter : quoravel::quests::IQuestPresenter {
    std::string title() override { return "Quest"; }
    std::string description(const GameplayState&) override { return text; }
    std::vector<QuestObjective> getObjectives(const GameplayState&) const override { return objectives; }
    std::string text;
    std::vector<QuestObjective> objectives;
};

TEST_F(Panels26, MissionModalWithoutPresentersClosesInTheSameFrame)
{
    // With no presenters the modal closes on the same frame and leaves no vertices or buttons
    // behind.
    quoravel::quests::QuestPresentationSystem presentation;
    state.missionPanelOpen = 1;
    drawMissionModal(set.modalLayer, set.modalIcons, state, kGuildScreenW, kGuildScreenH, input, presentation);
    EXPECT_EQ(state.missionPanelOpen, 0);
    EXPECT_TRUE(set.modalLayer.vertices.empty());
    EXPECT_TRUE(state.uiButtons.empty());
}

TEST_F(Panels26, MissionTextIsCentredAndBulletsAreGold)
{
    quoravel::quests::QuestPresentationSystem presentation;
    auto presenter = std::make_unique<FakePresenter>();
    FakePresenter& fake = *presenter;
    presentation.presenters.push_back(std::move(presenter));
    state.missionPanelOpen = 1;
    const float s = 0.8f;
    // The panel is 480 by 360 times s, centred, and its text area starts 68 * s below the panel's
    // top.
    const float x = (1280.0f - 480.0f * s) / 2.0f;
    const float panelTop = (720.0f - 360.0f * s) / 2.0f + 68.0f * s;
    for (const bool withObjectives : {false, true}) {
        SCOPED_TRACE(withObjectives);
        clearLayers();
        fake.text = "Go";
        fake.objectives = withObjectives ? std::vector<QuestObjective>{{2, false, 1, 3}} : std::vector<QuestObjective>{};
        drawMissionModal(set.modalLayer, set.modalIcons, state, kGuildScreenW, kGuildScreenH, input, presentation);
        const float size = 17.0f * s;
        // The expected baseline centres a 24 * s text block, plus 80 * s when objectives are
        // shown, inside 268 * s, then adds the 17 * s text size.
        const float baseline =
            panelTop + (268.0f * s - (24.0f * s + (withObjectives ? 80.0f * s : 0.0f))) / 2.0f + 17.0f * s;
        test::TextFinder at(ui, 1280.0f, 720.0f);
        // Drawing "Go" at the expected spot on a scratch layer gives the exact position of its
        // first glyph quad to compare with the modal's.
        at.scratch.drawText("Go", x + (480.0f * s - measureUiTextWidth(set.modalLayer.atlas, "Go", size)) / 2.0f,
                            baseline, size, kMissionTextColor, kGuildScreenW, kGuildScreenH);
        const auto want = test::panelQuads(at.scratch, kGuildScreenW, kGuildScreenH);
        const auto got = text.findAt(set.modalLayer, "Go", size, kMissionTextColor);
        EXPECT_NEAR(got.first, want[0].x, 0.05f);
        EXPECT_NEAR(got.second, want[0].y, 0.05f);
        // The objective counter is drawn only when there are objectives.
        EXPECT_EQ(text.has(set.modalLayer, "1/3", 18.0f * s, kMissionObjectivePendingTextColor), withObjectives);
    }
    clearLayers();
    fake.text = "- Wood";
    fake.objectives.clear();
    drawMissionModal(set.modalLayer, set.modalIcons, state, kGuildScreenW, kGuildScreenH, input, presentation);
    // A line starting with "- " is drawn in the bullet colour, and the same text without it in the
    // normal text colour.
    EXPECT_TRUE(text.has(set.modalLayer, "- Wood", 17.0f * s, kMissionBulletColor));
    clearLayers();
    fake.text = "Wood";
    drawMissionModal(set.modalLayer, set.modalIcons, state, kGuildScreenW, kGuildScreenH, input, presentation);
    EXPECT_TRUE(text.has(set.modalLayer, "Wood", 17.0f * s, kMissionTextColor));
}

TEST_F(Panels26, TrackerTilesAreCentredAndTurnToTheCompletedColour)
{
    // A single tile at scale 1 is centred on the given x.
    EXPECT_FLOAT_EQ(missionObjectiveTileX(400.0f, 1, 0, 1.0f), 400.0f);
    const std::vector<QuestObjective> objectives{{1, false, 2, 5}, {0, false, 5, 5}, {12, true, 7, 5}};
    drawMissionObjectiveTracker(set.modalLayer, set.modalIcons, 400.0f, 300.0f, 1.0f, kGuildScreenW, kGuildScreenH, objectives);
    const auto quads = test::panelQuads(set.modalLayer, kGuildScreenW, kGuildScreenH);
    // The three 56 px tiles have their centres 100 px apart around x 400, and each spans y 272 to
    // 328 around the centre line at 300.
    for (const float cx : {300.0f, 400.0f, 500.0f}) {
        EXPECT_GE(test::findRect(quads, cx - 28.0f, 272.0f, 56.0f, 56.0f), 0) << cx;
    }
    // 2/5 is still pending, while 5/5 and 7/5 are drawn in the completed colour.
    EXPECT_TRUE(text.has(set.modalLayer, "2/5", 18.0f, kMissionObjectivePendingTextColor));
    EXPECT_TRUE(text.has(set.modalLayer, "5/5", 18.0f, kMissionObjectiveCompletedTextColor));
    EXPECT_TRUE(text.has(set.modalLayer, "7/5", 18.0f, kMissionObjectiveCompletedTextColor));
    // The axe's handle: an ink outline, then its fill in the wood colour.
    const float k = 1.5f;
    // The handle is searched for in the third tile, at x 500, with its sizes scaled by k = 1.5.
    const int handle = test::findRect(quads, 500.0f - 2.0f * k, 300.0f - 16.0f * k, 4.0f * k, 32.0f * k);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(test::sameColour(quads[static_cast<size_t>(handle)].colour, kResourceIconWoodPigment));
}

} // namespace
