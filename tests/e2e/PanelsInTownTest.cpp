// The panels of the real program in town (Xvfb, lavapipe, validation on) against an in-process peer:
// the bag, the character sheet with the player's model, the skill tree, the guild panel and the settings
// opened with the right menu's buttons, then each developer panel with its Ctrl+letter key. Each is
// compared inside its own rectangle with the frame taken right before it opened, and closed again the
// way it was opened; Ctrl+I typed into the chat row opens nothing. One login for all of it.
// The open panels' screenshots stay under build-tests/screenshots/<test name>/.

#include "tests/e2e/GameProcess.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vendrel::quoravel {
namespace {

using namespace e2e;

constexpr const char* kPassword = "pw-2b94e7-panels";

// A rectangle (x0, y0, x1, y1) in the pixels of the 1280 x 720 test screen.
struct Area {
    int x0;
    int y0;
    int x1;
    int y1;
};

// The right menu's buttons: 25.6 px squares 36.4 px apart, from x = 640 + 89.2 + 36.4 (the first), on the
// row 36 px above the bottom (RightMenu.cpp, BottomHudBar.cpp); the pointer goes to a button's centre.
constexpr int rightMenuButtonX(int index) { return static_cast<int>(640.0 + 89.2 + 36.4 * (index + 1) + 12.8); }
constexpr int kRightMenuButtonY = 697;

// Where each panel first opens on a 1280 x 720 screen (each drawer's placement at scale 0.8), a few
// pixels inside its edges so that the frame's rounded corners and border lines stay out.
constexpr Area kCharacterSheet{30, 90, 740, 630};         // (15, 75.4) 728 x 568
constexpr Area kCharacterPreview{105, 163, 369, 623};     // the model box inside it
constexpr Area kBag{830, 165, 1105, 645};                 // (818.8, 150.8) 300 x 505.6
constexpr Area kSkillTree{470, 135, 810, 585};            // centred, 368 x 480
constexpr Area kGuild{325, 175, 955, 545};                // centred, 659.2 x 400
constexpr Area kSettings{445, 235, 835, 485};             // centred, 416 x 273.6

struct DeveloperPanelCase {
    const char* key; // xdotool's name of the letter
    const char* name;
    Area area;
};

// Each panel's first place: debug info (20, 20) 500 x 520; environment (860, 80) 400 x 560; shadow
// (40, 50) 400 x 620; wings (40, 40) 400 x 750, cut by the screen; glow (40, 40) 450 x 600; camera
// (40, 60) 420 x 600; studio (820, 20) 440 x 640.
constexpr DeveloperPanelCase kDeveloperPanels[] = {
    {"i", "system_debug_info", {30, 30, 510, 530}},
    {"e", "environment_tuning", {870, 90, 1250, 630}},
    {"h", "shadow_debug", {50, 60, 430, 660}},
    {"k", "wings_tuning", {50, 50, 430, 660}},
    {"j", "particle_glow_tuning", {50, 50, 480, 630}},
    {"o", "camera_tuning", {50, 70, 450, 650}},
    {"b", "character_debug_studio", {830, 30, 1250, 650}},
};

// A panel covers at least this share of its area's pixels with a different colour.
constexpr double kCovered = 0.5;

class PanelsInTownTest : public ::testing::Test, protected GameProcess {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(prepareFromEnvironment(std::string(info->test_suite_name()) + "." + info->name()));
    }

    void TearDown() override { finish(); }

    static double seconds(std::chrono::steady_clock::time_point since)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }

    // The screen as it is now, kept only while a check of it fails.
    Image scratch() { return screenshot("scratch"); }

    // Keeps the scratch screenshot under `name` for a failed check.
    void keepScratch(const std::string& name)
    {
        std::error_code ignored;
        fs::rename(screenshots / "scratch.png", screenshots / (name + ".png"), ignored);
    }

    // Screenshots until `done` holds for one, at most for `timeout`; the last one taken.
    template <typename Done>
    Image screenshotUntil(const std::string& name, Done done, std::chrono::seconds timeout = 60s)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        Image shot = screenshot(name);
        while (!done(shot) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(1s);
            shot = screenshot(name);
        }
        return shot;
    }

    // Ctrl+letter held over at least one frame, so that a slow frame sees it down.
    void holdCtrlWith(const char* key)
    {
        run(std::string("xdotool keydown ctrl keydown ") + key);
        waitFrames(1);
        run(std::string("xdotool keyup ") + key + " keyup ctrl");
    }

    // A mouse click that lasts over one frame.
    void pressAt(int x, int y)
    {
        run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 mousedown 1");
        waitFrames(1);
        run("xdotool mouseup 1");
    }

    // Opens a panel with `toggle`, keeps the screenshot of it open as `name`, and closes it with `toggle`
    // again. Open: the panel's area differs from the frame taken right before. Closed: the area differs
    // again from the open frame. Returns the open frame.
    template <typename Toggle>
    Image openAndClose(const std::string& name, const Area& a, Toggle toggle)
    {
        const auto start = std::chrono::steady_clock::now();
        const Image before = scratch();
        const auto inArea = [&a](const Image& x, const Image& y) {
            return differingShareIn(x, y, a.x0, a.y0, a.x1, a.y1);
        };
        toggle();
        const Image open = screenshotUntil(name, [&](const Image& shot) { return inArea(shot, before) > kCovered; });
        const double opened = seconds(start);
        EXPECT_GT(inArea(open, before), kCovered) << name << " opens over the frame before it";
        if (inArea(open, before) <= kCovered) {
            keepScratch(name + "_before");
        }
        toggle();
        const Image closed = screenshotUntil("scratch", [&](const Image& shot) { return inArea(shot, open) > kCovered; });
        EXPECT_GT(inArea(closed, open), kCovered) << name << " closes when toggled again";
        if (inArea(closed, open) <= kCovered) {
            keepScratch(name + "_not_closed");
        }
        std::printf("%-24s open after %5.1f s (%.2f of its area changed), closed after %5.1f s (%.2f)\n",
                    name.c_str(), opened, inArea(open, before), seconds(start), inArea(closed, open));
        return open;
    }
};

// Share of the area's pixels whose colour differs (sum of channel differences above 40) from the
// area's most frequent colour.
double shareUnlikeItsBackground(const Image& image, const Area& a)
{
    std::map<uint32_t, size_t> counts;
    uint32_t background = 0;
    size_t best = 0;
    for (int y = a.y0; y < a.y1; ++y) {
        for (int x = a.x0; x < a.x1; ++x) {
            const uint8_t* p = image.at(x, y);
            const uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            if (++counts[key] > best) {
                best = counts[key];
                background = key;
            }
        }
    }
    const int r = static_cast<int>(background >> 16);
    const int g = static_cast<int>((background >> 8) & 0xff);
    const int b = static_cast<int>(background & 0xff);
    return share(image, a.x0, a.y0, a.x1, a.y1,
                 [&](const uint8_t* p) { return std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) > 40; });
}

TEST_F(PanelsInTownTest, OpensAndClosesEachPanelAndEachDeveloperPanel)
{
    test::LogCapture peerLog;
    const auto loginStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(enterTownAs("paneltester", kPassword, [&] { return peerLog.has("\"paneltest"); })) << logText();
    std::printf("in town after %.1f s\n", seconds(loginStart));
    ASSERT_EQ(screenshot("town").width, 1280);

    // The right menu's panels, each with its button.
    const auto button = [&](int index) { return [this, index] { pressAt(rightMenuButtonX(index), kRightMenuButtonY); }; };
    openAndClose("bag", kBag, button(1));
    const Image sheet = openAndClose("character_sheet", kCharacterSheet, button(0));
    // The renderer draws the player's body into the model box: a figure against the box's own colour.
    const double figure = shareUnlikeItsBackground(sheet, kCharacterPreview);
    std::printf("character sheet model box: %.3f unlike its background\n", figure);
    EXPECT_GT(figure, 0.03) << "the model preview shows the player's body";
    EXPECT_LT(figure, 0.6) << "the box keeps its background around the body";
    openAndClose("skill_tree", kSkillTree, button(2));
    openAndClose("guild_panel", kGuild, button(6));
    openAndClose("settings", kSettings, button(9));

    // The developer panels, each with its Ctrl+letter key, listed in the debug info panel's first tab.
    for (const DeveloperPanelCase& panel : kDeveloperPanels) {
        openAndClose(std::string("ctrl_") + panel.key + "_" + panel.name, panel.area,
                     [&] { holdCtrlWith(panel.key); });
    }

    // With the chat row focused Ctrl+I is typing: nothing opens. Escape leaves the row, and the same key
    // then opens the panel, so the key did reach the program.
    const Area& info = kDeveloperPanels[0].area;
    const int h = 720;
    pressAt(60, h - 74);
    waitFrames(3);
    const Image focused = screenshot("chat_focused");
    holdCtrlWith("i");
    const double waited = waitFrames(3);
    const Image typed = screenshot("ctrl_i_in_chat_row");
    const double changed = differingShareIn(typed, focused, info.x0, info.y0, info.x1, info.y1);
    std::printf("Ctrl+I in the chat row: %.2f of the panel's area changed over %.1f s\n", changed, waited);
    EXPECT_LT(changed, 0.2) << "Ctrl+I typed into the chat row opens no panel";
    run("xdotool key Escape");
    waitFrames(2);
    openAndClose("ctrl_i_after_chat", info, [&] { holdCtrlWith("i"); });

    const std::string log = logText();
    EXPECT_EQ(log.find("Vulkan validation:"), std::string::npos) << log;
    std::error_code ignored;
    fs::remove(screenshots / "scratch.png", ignored);
}

} // namespace
} // namespace vendrel::quoravel
