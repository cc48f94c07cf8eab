// The panels of the real program in town (Xvfb, lavapipe, validation on) against an in-process peer:
// the bag, the character sheet with the player's model, the skill tree, the guild panel and the settings
// opened with the right menu's buttons, then each developer panel with its Ctrl+letter key. Each is
// compared inside its own rectangle with the frame taken right before it opened, and closed again: a
// right-menu panel with its button, a developer panel with its close button; Ctrl+I typed into the chat
// row opens nothing. The run goes on with the trades of
// TradeInTownTest.cpp (TownRun.h). The open panels' screenshots stay under build-tests/screenshots/<test name>/.

#include "tests/e2e/TownRun.h"

#include "game/hud/ModalFrames.h"
#include "game/hud/WorldMapPanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vendrel::quoravel {
namespace {

using namespace e2e;

// A rectangle (x0, y0, x1, y1) in screen pixels.
struct Area {
    int x0;
    int y0;
    int x1;
    int y1;
};

// A panel's rectangle (x, y, width, height in logical pixels) on the screen, 12 pixels inside its edges
// so that rounded corners and border lines stay out.
constexpr Area panelArea(double x, double y, double width, double height)
{
    return Area{static_cast<int>(x * kDpiScale) + 12, static_cast<int>(y * kDpiScale) + 12,
                static_cast<int>((x + width) * kDpiScale) - 12, static_cast<int>((y + height) * kDpiScale) - 12};
}
constexpr double centredX(double width) { return (kLogicalWidth - width) / 2.0; }
constexpr double centredY(double height) { return (kLogicalHeight - height) / 2.0; }

// The right menu's buttons: 25.6 px squares 36.4 px apart, the first at 89.2 + 36.4 right of the
// screen's centre, on the row 36 px above the bottom (BottomHudBar.cpp, RightMenu.cpp); a click goes to
// a button's centre.
constexpr int rightMenuButtonX(int index)
{
    return static_cast<int>((kLogicalWidth / 2.0 + 89.2 + 36.4 * (index + 1) + 12.8) * kDpiScale);
}
constexpr int kRightMenuButtonY = static_cast<int>((kLogicalHeight - 36.0 + 12.8) * kDpiScale);

// Where each panel first opens (each drawer's placement; the modals at scale 0.8 on this screen).
constexpr Area kCharacterSheet = panelArea(15.0, 75.4, 728.0, 568.0);
constexpr Area kCharacterPreview = panelArea(104.6, 162.6, 264.8, 460.8); // the model box in the sheet
constexpr Area kBag = panelArea(kLogicalWidth / 2.0 + 151.2 + 36.4 * 9.0 - 300.0, kLogicalHeight - 63.6 - 505.6,
                                300.0, 505.6);
constexpr Area kSkillTree = panelArea(centredX(368.0), centredY(480.0), 368.0, 480.0);
constexpr Area kGuild = panelArea(centredX(659.2), centredY(400.0), 659.2, 400.0);
constexpr Area kSettings = panelArea(centredX(416.0), centredY(273.6), 416.0, 273.6);

struct DeveloperPanelCase {
    const char* key; // xdotool's name of the letter
    const char* name;
    Area area;
    int closeX; // the centre of its close button, in screen pixels
    int closeY;
};

// A developer panel at its first place and size; its round close button sits 8 px inside the top-right
// corner, 20 px across.
constexpr DeveloperPanelCase developerPanel(const char* key, const char* name, double x, double y, double width,
                                            double height)
{
    return DeveloperPanelCase{key, name, panelArea(x, y, width, height),
                              static_cast<int>((x + width - 18.0) * kDpiScale),
                              static_cast<int>((y + 18.0) * kDpiScale)};
}

// Whether a point in screen pixels lies on the minimap's panel, the frame around its map included, where
// a click opens the world map whatever lies over it (Minimap.cpp).
constexpr bool onTheMinimap(int x, int y)
{
    const double panelX = kLogicalWidth - 118.8 - 4.0;
    return x >= panelX * kDpiScale && x <= (panelX + 116.8) * kDpiScale && y >= 6.0 * kDpiScale &&
           y <= (6.0 + 163.2) * kDpiScale;
}

constexpr DeveloperPanelCase kDeveloperPanels[] = {
    developerPanel("i", "system_debug_info", 20.0, 20.0, 500.0, 520.0),
    developerPanel("e", "environment_tuning", kLogicalWidth - 420.0, centredY(560.0), 400.0, 560.0),
    developerPanel("h", "shadow_debug", 40.0, centredY(620.0), 400.0, 620.0),
    developerPanel("k", "wings_tuning", 40.0, 40.0, 400.0, kLogicalHeight - 40.0), // 750 high, cut by the screen
    developerPanel("j", "particle_glow_tuning", 40.0, 40.0, 450.0, 600.0),
    developerPanel("o", "camera_tuning", 40.0, centredY(600.0), 420.0, 600.0),
    developerPanel("b", "character_debug_studio", kLogicalWidth - 460.0, 20.0, 440.0, 640.0),
};

// A panel covers at least this share of its area's pixels with a different colour.
constexpr double kCovered = 0.5;

class PanelsInTownTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (game) {
            game->keepLog();
        }
    }

    static double seconds(std::chrono::steady_clock::time_point since)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }

    // Keeps the scratch screenshot under `name` for a failed check.
    void keepScratch(const std::string& name)
    {
        std::error_code ignored;
        fs::rename(game->screenshots / "scratch.png", game->screenshots / (name + ".png"), ignored);
    }

    // A click on a button: the pointer arrives, the button goes down a frame later and comes up once a
    // frame has handled it down (two frames: the first may have read its events before the press).
    void pressAt(int x, int y)
    {
        run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        game->awaitFrames(1);
        run("xdotool mousedown 1");
        game->awaitFrames(2);
        run("xdotool mouseup 1");
    }

    // Ctrl+letter held over two frames, so that a slow frame sees it down.
    void holdCtrlWith(const char* key)
    {
        run(std::string("xdotool keydown ctrl keydown ") + key);
        game->awaitFrames(2);
        run(std::string("xdotool keyup ") + key + " keyup ctrl");
    }

    // Opens a panel with `open`, keeps the screenshot of it open as `name`, and closes it with `close`.
    // Open: the panel's area differs from the frame taken right before. Closed: the area differs again
    // from the open frame. Returns the open frame.
    template <typename Open, typename Close>
    Image openAndClose(const std::string& name, const Area& a, Open open, Close close)
    {
        const auto start = std::chrono::steady_clock::now();
        const int box[4] = {a.x0, a.y0, a.x1, a.y1};
        const Image before = game->screenshot("scratch");
        const auto inArea = [&a](const Image& x, const Image& y) {
            return differingShareIn(x, y, a.x0, a.y0, a.x1, a.y1);
        };
        open();
        const Image shown = game->awaitChange(before, box, kCovered, name, 300s);
        const double opened = seconds(start);
        EXPECT_GT(inArea(shown, before), kCovered) << name << " opens over the frame before it";
        if (inArea(shown, before) <= kCovered) {
            keepScratch(name + "_before");
        }
        close();
        const Image closed = game->awaitChange(shown, box, kCovered, "scratch", 300s);
        EXPECT_GT(inArea(closed, shown), kCovered) << name << " closes";
        if (inArea(closed, shown) <= kCovered) {
            keepScratch(name + "_not_closed");
        }
        std::printf("%-24s open after %5.1f s (%.2f of its area changed), closed after %5.1f s (%.2f)\n",
                    name.c_str(), opened, inArea(shown, before), seconds(start), inArea(closed, shown));
        return shown;
    }

    TownRun* game = nullptr;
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
    game = &TownRun::shared(kPanelTesterLogin);
    TownRun& game = *this->game;
    ASSERT_TRUE(game.inTown);
    ASSERT_TRUE(typedWithKeysDropped(game.playerName, kPanelTesterLogin.name)) << game.playerName;
    ASSERT_EQ(game.screenshot("town").width, 1280);

    // The right menu's panels, each with its button.
    const auto button = [&](int index) {
        return [this, index] { pressAt(rightMenuButtonX(index), kRightMenuButtonY); };
    };
    openAndClose("bag", kBag, button(1), button(1));
    const Image sheet = openAndClose("character_sheet", kCharacterSheet, button(0), button(0));
    // The renderer draws the player's body into the model box: a figure against the box's own colour.
    const double figure = shareUnlikeItsBackground(sheet, kCharacterPreview);
    std::printf("character sheet model box: %.3f unlike its background\n", figure);
    EXPECT_GT(figure, 0.03) << "the model preview shows the player's body";
    EXPECT_LT(figure, 0.6) << "the box keeps its background around the body";
    openAndClose("skill_tree", kSkillTree, button(2), button(2));
    openAndClose("guild_panel", kGuild, button(6), button(6));
    openAndClose("settings", kSettings, button(9), button(9));
    game.phase("right menu panels");

    // The developer panels, each opened with its Ctrl+letter key and closed with its close button.
    const auto closeButton = [this](const DeveloperPanelCase& panel) {
        return [this, &panel] { pressAt(panel.closeX, panel.closeY); };
    };
    // A close button on the minimap (under its map or over the frame around it) takes the click, and so
    // does the minimap: the panel closes and the world map opens. The world map's own close button then
    // shuts the map, so that the panel's area shows the town again.
    const auto closeOverTheMinimap = [this, &game](const DeveloperPanelCase& panel) {
        return [this, &game, &panel] {
            const float e = systems::hud::worldMapScale(kLogicalWidth);
            const systems::hud::ModalGeometry map{(kLogicalWidth - 900.0f * e) / 2.0f,
                                                  (kLogicalHeight - 640.0f * e) / 2.0f, 900.0f * e, 640.0f * e, e};
            const Area mapArea = panelArea(map.x, map.y, map.width, map.height);
            const int box[4] = {mapArea.x0, mapArea.y0, mapArea.x1, mapArea.y1};
            const Image withPanel = game.screenshot("scratch");
            pressAt(panel.closeX, panel.closeY);
            const Image withMap =
                game.awaitChange(withPanel, box, kCovered, std::string(panel.name) + "_close_opens_the_world_map", 300s);
            EXPECT_GT(differingShareIn(withMap, withPanel, mapArea.x0, mapArea.y0, mapArea.x1, mapArea.y1), kCovered)
                << "a click on " << panel.name << "'s close button over the minimap opens the world map";
            const core::Vec2 close = systems::hud::modalCloseButtonCentre(map);
            pressAt(static_cast<int>(close.x * kDpiScale), static_cast<int>(close.y * kDpiScale));
            const Image town = game.awaitChange(withMap, box, kCovered, "scratch", 300s);
            EXPECT_GT(differingShareIn(town, withMap, mapArea.x0, mapArea.y0, mapArea.x1, mapArea.y1), kCovered)
                << "the world map closes with its close button";
        };
    };
    for (const DeveloperPanelCase& panel : kDeveloperPanels) {
        const bool overTheMinimap = onTheMinimap(panel.closeX, panel.closeY);
        std::printf("%-24s close button %s the minimap\n", panel.name, overTheMinimap ? "on" : "clear of");
        if (overTheMinimap) {
            openAndClose(std::string("ctrl_") + panel.key + "_" + panel.name, panel.area,
                         [&] { holdCtrlWith(panel.key); }, closeOverTheMinimap(panel));
        } else {
            openAndClose(std::string("ctrl_") + panel.key + "_" + panel.name, panel.area,
                         [&] { holdCtrlWith(panel.key); }, closeButton(panel));
        }
    }
    // With the chat row focused Ctrl+I is typing: nothing opens. Escape leaves the row, and the same key
    // then opens the panel, so the key did reach the program.
    game.phase("developer panels");
    const DeveloperPanelCase& infoPanel = kDeveloperPanels[0];
    const Area& info = infoPanel.area;
    pressAt(60, 720 - 74); // the chat row's text field
    game.waitFrames(3);
    const Image focused = game.screenshot("chat_focused");
    holdCtrlWith("i");
    const double waited = game.waitFrames(3);
    const Image typed = game.screenshot("ctrl_i_in_chat_row");
    const double changed = differingShareIn(typed, focused, info.x0, info.y0, info.x1, info.y1);
    game.pressKey("Escape");
    const Image opened =
        openAndClose("ctrl_i_after_chat", info, [&] { holdCtrlWith("i"); }, closeButton(infoPanel));
    // An animal wandering through the area also changes it: the picture after the typed key must then be
    // unlike the open panel's.
    const double unlikeOpen = differingShareIn(typed, opened, info.x0, info.y0, info.x1, info.y1);
    std::printf("Ctrl+I in the chat row: %.2f of the panel's area changed over %.1f s, %.2f unlike the open panel\n",
                changed, waited, unlikeOpen);
    EXPECT_TRUE(changed < 0.2 || unlikeOpen > 0.5) << "Ctrl+I typed into the chat row opens no panel";
    game.phase("Ctrl+I in the chat row");

    const std::string log = game.logText();
    EXPECT_EQ(log.find("Vulkan validation:"), std::string::npos) << log;
    std::error_code ignored;
    fs::remove(game.screenshots / "scratch.png", ignored);
}

} // namespace
} // namespace vendrel::quoravel
