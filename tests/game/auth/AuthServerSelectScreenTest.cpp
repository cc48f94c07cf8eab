/*
 * Drives the server-selection screen through whole frames and checks both what it draws and how it
 * changes the shared auth state. Each test sets up the fixture's state and then calls draw, which
 * clears the layers and redraws them for one frame with the given input. A click is one such
 * frame, with the pointer at an offset inside a 380-high panel. Row quads are found again in the
 * vertex buffer by their colour and corner value, so a test can read back selection and geometry
 * without hooks into the screen. Clicking a row changes selectedServerId, and clicking the enter
 * button moves state.screen to Connecting through the controller.
 */
#include "game/auth/AuthServerSelectScreen.h"

#include "engine/systems/UiTextLayout.h"
#include "game/auth/AuthScreenWidgets.h"
#include "tests/game/auth/AuthScreenFlowSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace vendrel;
using namespace vendrel::systems::hud::auth;
using quoravel::auth::AuthScreen;
using quoravel::auth::AuthServerListing;
using platform::InputState;
namespace i18n = quoravel::i18n;

class AuthServerSelectScreenTest : public test::AuthScreenFixture {
protected:
    // Every test starts on the ServerSelect screen.
    AuthServerSelectScreenTest() { state.screen = AuthScreen::ServerSelect; }

    // The frame the shared layout gives a 380-unit panel in the fixture's kW by kH window. All
    // click offsets below are unscaled units measured from its top-left corner.
    const AuthPanelFrame panel = panelFor(380.0f);

    void draw(const InputState& input, bool clicked)
    {
        // The layers are emptied first so that rowQuads and the colour counts see only the quads
        // of this frame.
        clearLayers();
        drawServerSelectScreen(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, state, controller, input,
                               clicked, 0.0f, kW, kH);
    }
    // A press at (dx, dy) from the panel's top-left is drawn as one full frame, so the screen
    // reacts inside draw.
    void click(float dx, float dy) { draw(pointerAt(panel, dx, dy), true); }
    // Middle of row i.
    void clickRow(size_t i) { click(190.0f, 64.0f + 54.0f * static_cast<float>(i) + 22.0f); }
    // The enter button begins 106 units above the panel's bottom edge, and 21 more lands inside
    // it, at 295 of 380.
    void clickEnter() { click(190.0f, 380.0f - 106.0f + 21.0f); }

    // Row backgrounds: square-cornered quads (corner value 6) in either row colour, in drawing order.
    std::vector<test::QuadRect> rowQuads(std::vector<bool>* selected = nullptr) const
    {
        std::vector<test::QuadRect> rows;
        for (size_t q = 0; q < test::quadCount(uiLayer.vertices); ++q) {
            const core::Vertex& v = uiLayer.vertices[q * 4];
            const bool on = test::sameColour(v.color, kServerRowSelectedColor);
            // The corner value 6 in tangent.z separates row backgrounds from other quads that
            // might share a row colour. Only the first of the four vertices is inspected.
            if ((on || test::sameColour(v.color, kServerRowUnselectedColor)) && v.tangent.z == 6.0f) {
                rows.push_back(test::quadRect(uiLayer.vertices, q, float(kW), float(kH)));
                if (selected != nullptr) {
                    selected->push_back(on);
                }
            }
        }
        return rows;
    }

    // Listings get ids 10, 11, ... and names Server 1, Server 2, ..., and all are online, so row i
    // holds id 10 + i.
    static std::vector<AuthServerListing> servers(size_t n)
    {
        std::vector<AuthServerListing> list;
        for (size_t i = 0; i < n; ++i) {
            list.push_back({static_cast<uint32_t>(10 + i), "Server " + std::to_string(i + 1), true});
        }
        return list;
    }
};

TEST_F(AuthServerSelectScreenTest, ThreeRowsWithTheChosenOneHighlighted)
{
    state.servers = servers(3);
    // Id 11 is the second listing, so only the middle row should take the selected colour.
    state.selectedServerId = 11;
    draw(InputState{}, false);
    std::vector<bool> selected;
    const auto rows = rowQuads(&selected);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(selected, (std::vector<bool>{false, true, false}));
    const float s = panel.scale;
    for (size_t i = 0; i < 3; ++i) {
        // Rows start 64 units below the panel top and repeat every 54 (44 tall plus a 10-unit
        // gap), inset 24 on both sides, all times panel.scale. For example, row 2's top is 64 +
        // 108 = 172 units down.
        EXPECT_NEAR(rows[i].x, panel.x + 24.0f * s, 1e-3f);
        EXPECT_NEAR(rows[i].y, panel.y + (64.0f + 54.0f * float(i)) * s, 1e-3f);
        EXPECT_NEAR(rows[i].w, panel.width - 48.0f * s, 1e-3f);
        EXPECT_NEAR(rows[i].h, 44.0f * s, 1e-3f);
    }
    // Every listing is online, so no quad may use the offline dot colour.
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kServerOfflineDotColor), 0u);
}

TEST_F(AuthServerSelectScreenTest, ChoosingTheThirdRowAndEnteringConnectsToIt)
{
    state.servers = servers(3);
    state.selectedServerId = 10;
    // The middle of row 2 lies between 172 and 216 units, which selects id 12.
    clickRow(2);
    EXPECT_EQ(state.selectedServerId, 12u);
    // Entering uses the choice made in the previous frame, so the controller is asked for 12, not
    // the initial 10.
    clickEnter();
    EXPECT_EQ(state.screen, AuthScreen::Connecting);
    EXPECT_EQ(controller.connectingToServerId(), 12u);
}

TEST_F(AuthServerSelectScreenTest, HighlightFollowsFromTheNextFrame)
{
    state.servers = servers(3);
    state.selectedServerId = 11;
    clickRow(0); // rows read the choice as it was when they are reached
    std::vector<bool> selected;
    rowQuads(&selected);
    // Row 0 was painted with the old choice 11 before the click moved it to 10, and rows 1 and 2
    // then compared against 10, so no row matched in this frame.
    EXPECT_EQ(selected, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(state.selectedServerId, 10u);
    // A plain frame with no click repaints from the stored choice 10.
    draw(InputState{}, false);
    selected.clear();
    rowQuads(&selected);
    EXPECT_EQ(selected, (std::vector<bool>{true, false, false}));
    // Row edges are inside; the gap between rows is not.
    click(24.0f, 64.0f + 54.0f);
    // The corner point (24, 118) of row 1 counted as inside, which moved the choice to 11.
    EXPECT_EQ(state.selectedServerId, 11u);
    // y = 113 lies in the gap between row 0's bottom at 108 and row 1's top at 118, so the choice
    // stays 11.
    click(190.0f, 64.0f + 44.0f + 5.0f);
    EXPECT_EQ(state.selectedServerId, 11u);
}

TEST_F(AuthServerSelectScreenTest, OfflineServerShowsRedAndCanStillBeEntered)
{
    // A single listing with its online flag false.
    state.servers = {{7, "Harbour", false}};
    state.selectedServerId = 7;
    draw(InputState{}, false);
    // The offline word is laid out separately below with the same atlas and size, so its
    // glyph-quad count is known.
    const char* offline = i18n::get(i18n::StringKey{224});
    std::vector<core::Vertex> glyphs;
    // Only the returned count is used here; the position arguments play no part in it.
    const size_t wordQuads = systems::appendUiTextGlyphQuads(glyphs, uiLayer.atlas, 2048, offline, 0.0f, 50.0f,
                                                             17.0f * panel.scale, {}, kW, kH, 1.0f);
    ASSERT_GT(wordQuads, 0u);
    // Every quad in the offline colour is either the status dot or one glyph of that word.
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kServerOfflineDotColor), 1u + wordQuads); // dot + word
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kServerOnlineDotColor), 0u);
    // The word ends 12 before the row's right edge.
    const float s = panel.scale;
    // The right edge of the row is the panel's right edge minus the scaled 24-unit inset.
    const float rowRight = panel.x + panel.width - 24.0f * s;
    const float width = systems::measureUiTextWidth(uiLayer.atlas, offline, 17.0f * s);
    systems::UITextSystem reference;
    init(reference, 0);
    // Reference placement puts the text right-aligned 12 units inside the row, with its baseline
    // 0.65 of the 44-unit row height below the row top.
    reference.drawText(offline, rowRight - 12.0f * s - width, panel.y + 64.0f * s + 0.65f * 44.0f * s, 17.0f * s,
                       kServerOfflineDotColor, kW, kH);
    // Walks back one quad (four vertices) at a time to the last quad in the offline colour, which
    // is the word's last glyph.
    size_t last = uiLayer.vertices.size();
    while (last >= 4 && !test::sameColour(uiLayer.vertices[last - 4].color, kServerOfflineDotColor)) {
        last -= 4;
    }
    ASSERT_GE(last, 4u);
    // Matching the last glyph's first vertex pins down both the right alignment and the baseline.
    EXPECT_FLOAT_EQ(uiLayer.vertices[last - 4].position.x, reference.vertices[reference.vertices.size() - 4].position.x);
    EXPECT_FLOAT_EQ(uiLayer.vertices[last - 4].position.y, reference.vertices[reference.vertices.size() - 4].position.y);
    // Being offline does not stop the enter button from starting a connection.
    clickEnter();
    EXPECT_EQ(state.screen, AuthScreen::Connecting);
}

TEST_F(AuthServerSelectScreenTest, EightRowsRunPastThePanel)
{
    // Eight rows need 64 + 54 × 7 + 44 = 486 units, more than the 380-unit panel, yet they are
    // neither moved up nor dropped.
    state.servers = servers(8);
    draw(InputState{}, false);
    const auto rows = rowQuads();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_GT(rows[7].y + rows[7].h, panel.y + panel.height);
    EXPECT_NEAR(rows[7].y, panel.y + (64.0f + 54.0f * 7.0f) * panel.scale, 1e-3f);
    // Row 7 still reacts to a click below the panel and selects id 10 + 7.
    clickRow(7);
    EXPECT_EQ(state.selectedServerId, 17u);
}

TEST_F(AuthServerSelectScreenTest, EnteringWithoutAChoiceAsksForOne)
{
    // With no servers and no choice, no row is drawn and no error text exists yet.
    draw(InputState{}, false);
    EXPECT_TRUE(rowQuads().empty());
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kAuthPanelErrorTextColor), 0u);
    // Entering with no selection keeps the screen on ServerSelect and sets the status message
    // instead.
    clickEnter();
    EXPECT_EQ(state.screen, AuthScreen::ServerSelect);
    EXPECT_EQ(state.statusMessage, i18n::get(i18n::StringKey{230}));
    // The message shows up only from the next drawn frame, in the error text colour.
    draw(InputState{}, false);
    EXPECT_GT(test::quadsInColour(uiLayer.vertices, kAuthPanelErrorTextColor), 0u);
    // The message sits 14 above the button: its glyphs end above panel y + 274 s.
    for (size_t q = 0; q < test::quadCount(uiLayer.vertices); ++q) {
        if (test::sameColour(uiLayer.vertices[q * 4].color, kAuthPanelErrorTextColor)) {
            const auto r = test::quadRect(uiLayer.vertices, q, float(kW), float(kH));
            // Each error glyph ends above 380 − 106 = 274 units, the top of the enter button.
            EXPECT_LT(r.y + r.h, panel.y + 274.0f * panel.scale);
        }
    }
    // A pending request does not block the button.
    state.servers = servers(1);
    // With a listing chosen, the pending flag is the only thing left that could hold the button
    // back.
    state.selectedServerId = 10;
    state.requestPending = true;
    clickEnter();
    EXPECT_EQ(state.screen, AuthScreen::Connecting);
}

TEST_F(AuthServerSelectScreenTest, LanguageButtonsUnderTheEnterButton)
{
    // The language buttons sit 50 units above the panel bottom. An offset 25 right of centre hits
    // the second one, which switches to Vietnamese.
    click(190.0f + 25.0f, 380.0f - 50.0f + 5.0f);
    EXPECT_EQ(i18n::getLanguage(), i18n::Language::Vietnamese);
}

} // namespace
