/*
 * Tests the cash shop panels, the right-menu modals and the settings modal by driving them with a
 * HudPointer and keyboard state, then checking GameplayState and what was drawn. Panel drawing is
 * read back through the PanelFixture helpers: text.has looks up a string at a size and colour on a
 * layer, panelQuads and findRect locate rectangles, and cues lists the sound cues raised.
 * ShopPanels supplies a 1280x720 canvas and a placement at origin (100, 50) with scale 1.
 * RightMenu adds a frame() that draws every right-menu modal and then ends the frame. Settings
 * builds on it with the modal's geometry at scale 0.8.
 */
#include "engine/systems/UiTextLayout.h"
#include "game/hud/CashShopPanels.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "game/hud/MmoBagPanel.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/hud/PlayerShopPanel.h"
#include "game/hud/RightMenuModals.h"
#include "game/hud/SettingsModal.h"
#include "game/i18n/I18n.h"
#include "tests/game/hud/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using quoravel::CashShopListingView;
using quoravel::GameplayState;
using quoravel::sfx::SfxCue;
namespace i18n = quoravel::i18n;

// Every canvas and modal call in this file uses this 1280x720 screen.
constexpr uint32_t kShopScreenW = 1280;
constexpr uint32_t kShopScreenH = 720;

// Each listing is named "Cape <id>", so a card can be found on a layer by its id alone.
CashShopListingView listing(uint32_t id, uint64_t price, uint8_t category = 0)
{
    CashShopListingView view;
    view.listingId = id;
    view.category = category;
    view.priceDiamonds = price;
    view.name = "Cape " + std::to_string(id);
    return view;
}

// `count` listings priced 10, ids from 1, with the pointer list the grid takes.
struct Catalogue {
    explicit Catalogue(int count)
    {
        for (int i = 0; i < count; ++i) {
            views.push_back(listing(static_cast<uint32_t>(i + 1), 10));
        }
        // Pointers are taken only after every view has been pushed, so no later reallocation of
        // views can move what they point at.
        for (const CashShopListingView& v : views) {
            pointers.push_back(&v);
        }
    }
    std::vector<CashShopListingView> views;
    std::vector<const CashShopListingView*> pointers;
};

struct ShopPanels : test::PanelFixture {
    ShopPanels()
    {
        i18n::setLanguage(i18n::Language::English);
        // This origin and scale line up with the body rectangle that body() passes, which starts
        // at (100, 50).
        placement.originX = 100.0f;
        placement.originY = 50.0f;
        placement.scale = 1.0f;
    }

    HudCanvas canvas() { return HudCanvas{&set.modalLayer, &set.modalIcons, kShopScreenW, kShopScreenH, 1.0f}; }
    HudPointer at(float x, float y, bool click) { return HudPointer{x, y, click, true, false}; }

    // One body frame with a pointer at (x, y).
    void body(float x, float y, bool click, bool escape = false)
    {
        HudCanvas shop = canvas();
        HudCanvas top{&set.topLayer, &set.topIcons, kShopScreenW, kShopScreenH, 1.0f};
        HudPointer p = at(x, y, click);
        drawCashShopBody(shop, top, p, state, placement, HudRect{100.0f, 50.0f, 884.0f, 592.0f}, escape);
    }

    CashShopPlacement placement;
};

TEST_F(ShopPanels, PagerAppearsFromTheTenthListing)
{
    // Nine listings fit on one page and ten need two, so the "1 / 2" pager text appears only in
    // the ten-listing case.
    for (const int count : {9, 10}) {
        SCOPED_TRACE(count);
        clearLayers();
        const Catalogue catalogue(count);
        const std::vector<const CashShopListingView*>& listings = catalogue.pointers;
        HudCanvas c = canvas();
        HudPointer p = at(0.0f, 0.0f, false);
        state.cashShopGridPage = 0;
        drawCashShopListingGrid(c, p, state, placement, listings);
        EXPECT_EQ(text.has(set.modalLayer, "1 / 2", 15.0f, kHudTextMuted), count == 10);
        if (count == 10) {
            // "<" is disabled on the first page, ">" moves on.
            const HudRect pager = placement.toPixels(placement.pagerRect);
            HudPointer previous = at(pager.x + 2.0f, pager.y + 2.0f, true);
            drawCashShopListingGrid(c, previous, state, placement, listings);
            EXPECT_EQ(state.cashShopGridPage, 0);
            HudPointer next = at(pager.x + pager.width - 2.0f, pager.y + 2.0f, true);
            drawCashShopListingGrid(c, next, state, placement, listings);
            EXPECT_EQ(state.cashShopGridPage, 1);
        }
    }
}

TEST_F(ShopPanels, StoredPageIsClampedAndTheLastPageShowsOneCardTopLeft)
{
    const Catalogue catalogue(10);
    const std::vector<const CashShopListingView*>& listings = catalogue.pointers;
    HudCanvas c = canvas();
    HudPointer p = at(0.0f, 0.0f, false);
    // Out-of-range stored pages are clamped on the next draw: -3 becomes 0, and 5 becomes the last
    // page, 1.
    state.cashShopGridPage = -3;
    drawCashShopListingGrid(c, p, state, placement, listings);
    EXPECT_EQ(state.cashShopGridPage, 0);
    clearLayers();
    state.cashShopGridPage = 5;
    drawCashShopListingGrid(c, p, state, placement, listings);
    EXPECT_EQ(state.cashShopGridPage, 1);
    const auto quads = test::panelQuads(set.modalLayer, kShopScreenW, kShopScreenH);
    // The single card on page 1 fills the first slot at offset (210, 130). The next slot, 122 px
    // to the right, stays empty.
    EXPECT_GE(test::findRect(quads, 100.0f + 210.0f, 50.0f + 130.0f, 112.0f, 128.0f), 0);
    EXPECT_LT(test::findRect(quads, 100.0f + 332.0f, 50.0f + 130.0f, 112.0f, 128.0f), 0);
    EXPECT_TRUE(text.has(set.modalLayer, "Cape 10", 15.0f, kHudTextPrimary));
    EXPECT_FALSE(text.has(set.modalLayer, "Cape 9", 15.0f, kHudTextPrimary));
}

TEST_F(ShopPanels, MissingDiamondsAreShownInDangerAndBuyIsDisabled)
{
    // The balance is 5 against a price of 1200, so 1195 Diamonds are missing, shown as "1.195".
    state.diamondBalance = 5;
    const CashShopListingView view = listing(7, 1200);
    HudCanvas c = canvas();
    const HudRect& d = placement.detailRect;
    // This point sits inside the detail panel, 40 px in from its left and 40 px up from its
    // bottom, where Buy is pressed.
    HudPointer buy = at(100.0f + d.x + 40.0f, 50.0f + d.y + d.height - 40.0f, true);
    drawCashShopDetailPanel(c, buy, state, placement, &view);
    EXPECT_TRUE(text.has(set.modalLayer, i18n::format(i18n::StringKey{248}, {"1.195"}), 15.0f, kHudTextDanger));
    EXPECT_TRUE(text.has(set.modalLayer, i18n::get(i18n::StringKey{244}), 17.0f, kHudTextDisabled));
    EXPECT_EQ(state.cashShopConfirmOpen, 0);

    // Enough Diamonds: Buy opens the confirmation; a pending purchase reads "Processing...".
    state.diamondBalance = 1200;
    drawCashShopDetailPanel(c, buy, state, placement, &view);
    EXPECT_EQ(state.cashShopConfirmOpen, 1);
    state.cashShopConfirmOpen = 0;
    // While a purchase is in flight, the same click opens nothing and the button shows its pending
    // text.
    state.cashShopPurchaseInFlight = 1;
    clearLayers();
    drawCashShopDetailPanel(c, buy, state, placement, &view);
    EXPECT_EQ(state.cashShopConfirmOpen, 0);
    EXPECT_TRUE(text.has(set.modalLayer, i18n::get(i18n::StringKey{243}), 17.0f, kHudTextDisabled));
}

TEST_F(ShopPanels, DescriptionLinesByCategory)
{
    CashShopListingView vip = listing(1, 10, 3);
    vip.durationDays = 30;
    EXPECT_EQ(cashShopListingDescriptionLines(vip),
              (std::vector<std::string>{i18n::get(i18n::StringKey{268}), "Duration: 30 days"}));
    CashShopListingView chest = listing(2, 10, 2);
    EXPECT_EQ(cashShopListingDescriptionLines(chest).size(), 1u);
    chest.guaranteeRolls = 50;
    EXPECT_EQ(cashShopListingDescriptionLines(chest).back(), "Guaranteed Mythic after 50 rolls");
    EXPECT_EQ(cashShopCategoryIcon(9), std::string("icon_shop"));
}

TEST_F(ShopPanels, UnansweredPurchaseTimesOutOnceAfterEightSeconds)
{
    state.cashShopCatalogReceived = 1;
    state.cashShopListings = {listing(7, 100)};
    state.cashShopPurchaseInFlight = 1;
    // Seven seconds since the request is still within the limit, so nothing changes and no cue
    // plays.
    state.cashShopPurchaseRequestTime = cashShopSteadySeconds() - 7.0;
    body(0.0f, 0.0f, false);
    EXPECT_EQ(state.cashShopPurchaseInFlight, 1);
    EXPECT_TRUE(cues().empty());
    state.cashShopPurchaseRequestTime = cashShopSteadySeconds() - 8.0;
    body(0.0f, 0.0f, false);
    // Two frames run after the limit passes, yet only one UiError cue is expected, so the timeout
    // fires only once.
    body(0.0f, 0.0f, false);
    EXPECT_EQ(state.cashShopPurchaseInFlight, 0);
    EXPECT_EQ(cues(), std::vector<SfxCue>{SfxCue::UiError});
    // The timeout reports itself through the collection notice text.
    EXPECT_EQ(state.collectionNotice.text, i18n::get(i18n::StringKey{282}));
}

TEST_F(ShopPanels, ConfirmationShowsTheBalanceLeftAndConfirmStartsThePurchase)
{
    state.diamondBalance = 1000;
    state.cashShopCatalogReceived = 1;
    state.cashShopListings = {listing(7, 300)};
    state.cashShopSelectedListingId = 7;
    state.cashShopConfirmOpen = 1;
    body(0.0f, 0.0f, false);
    // The dialog shows the balance left after buying, 1000 - 300 = 700.
    EXPECT_TRUE(text.has(set.topLayer, i18n::format(i18n::StringKey{247}, {"700"}), 15.0f, kHudTextMuted));

    // The rail under the dialog does not react; Confirm (left button) closes and sets pending.
    const HudRect rail = placement.toPixels(placement.railRect);
    // This click lands on the rail's third category row, which would pick category 2 if the dialog
    // were not open.
    body(rail.x + 20.0f, rail.y + 8.0f + 80.0f * 2.0f + 20.0f, true);
    EXPECT_EQ(state.cashShopSelectedCategory, 0);
    EXPECT_EQ(state.cashShopConfirmOpen, 1);
    // The dialog is 400 px wide, centred on the body centre at x 542 and y 346, which puts its
    // corner at (342, 228). Confirm sits at (+40, +190) from there.
    const float x = 100.0f + 442.0f - 200.0f;
    const float y = 50.0f + 296.0f - 118.0f;
    body(x + 40.0f, y + 190.0f, true);
    EXPECT_EQ(state.cashShopConfirmOpen, 0);
    EXPECT_EQ(state.cashShopPurchaseInFlight, 1);
    EXPECT_EQ(state.cashShopPurchaseListingId, 7u);
}

TEST_F(ShopPanels, EscapeClosesTheDialogAndAnEmptyCategoryShowsItsStatus)
{
    state.cashShopCatalogReceived = 1;
    state.cashShopListings = {listing(7, 300)};
    state.cashShopConfirmOpen = 1;
    // Escape closes the dialog but keeps the selected listing.
    body(0.0f, 0.0f, false, true);
    EXPECT_EQ(state.cashShopConfirmOpen, 0);
    EXPECT_EQ(state.cashShopSelectedListingId, 7u);
    // Category 4 holds no listing, so the selection is cleared, the dialog is closed and the empty
    // status text is shown.
    state.cashShopSelectedCategory = 4;
    state.cashShopConfirmOpen = 1;
    clearLayers();
    body(0.0f, 0.0f, false);
    EXPECT_EQ(state.cashShopSelectedListingId, 0u);
    EXPECT_EQ(state.cashShopConfirmOpen, 0);
    EXPECT_TRUE(text.has(set.modalLayer, i18n::get(i18n::StringKey{256}), 15.0f, kHudTextMuted));
}

struct RightMenu : ShopPanels {
    void frame()
    {
        // One frame draws every right-menu modal from the same input, with default render tiers
        // for the bag and shop tiers.
        drawRightMenuModals(set.modalLayer, state, kShopScreenW, kShopScreenH, input, set.modalIcons, set.topLayer,
                            set.topIcons, set.bagTierLayer, set.bagTierIcons, ModalRenderTier{}, set.shopTierLayer,
                            set.shopTierIcons, ModalRenderTier{}, set.characterTierLayer, set.characterTierIcons);
        endFrame();
    }
};

TEST_F(RightMenu, OnlyTheFirstOpeningRequestsTheCatalogue)
{
    state.merchantShopOpen = 1;
    frame();
    EXPECT_EQ(state.cashShopCatalogRequested, 1);
    state.cashShopCatalogRequested = 0; // sent by the connection
    state.merchantShopOpen = 0;
    frame();
    state.merchantShopOpen = 1;
    frame();
    // Reopening the shop does not ask again. Only the first opening sets the request.
    EXPECT_EQ(state.cashShopCatalogRequested, 0);
}

// Escape closes the purchase confirmation in the frame it goes down, not in every frame it is held:
// the dialog opened while Escape is still down stays open.
TEST_F(RightMenu, EscapeClosesTheConfirmationOnlyInTheFrameOfItsPress)
{
    state.merchantShopOpen = 1;
    frame(); // the first opening
    state.cashShopCatalogReceived = 1;
    state.cashShopListings = {listing(7, 300)};
    state.cashShopSelectedListingId = 7;
    struct Case {
        const char* name;
        uint8_t held;
        uint8_t presses;
        uint8_t open;
    };
    // Escape held from an earlier frame, or not down at all, leaves the dialog open. Any press
    // counted this frame closes it, whether there was one press or two.
    const Case cases[] = {
        {"held from an earlier frame", 1, 0, 1},
        {"up", 0, 0, 1},
        {"pressed this frame and still down", 1, 1, 0},
        {"pressed twice in one slow frame", 1, 2, 0},
    };
    for (const Case& c : cases) {
        state.cashShopConfirmOpen = 1;
        input.keys[platform::kKeyEscape] = c.held;
        input.keyPresses[platform::kKeyEscape] = c.presses;
        frame();
        EXPECT_EQ(state.cashShopConfirmOpen, c.open) << c.name;
        // Escape closes only the dialog, never the shop behind it.
        EXPECT_EQ(state.merchantShopOpen, 1) << c.name;
    }
}

TEST_F(RightMenu, PlayerShopDocksBesideTheBagOrStandsCentred)
{
    const ModalGeometry alone = playerShopGeometry(state, kShopScreenW, kShopScreenH, nullptr);
    // Without a bag, the player shop is centred on x 640.
    EXPECT_NEAR(alone.x + alone.width / 2.0f, 640.0f, 1e-3f);
    const ModalGeometry bag = mmoBagPanelGeometry(state, kShopScreenW, kShopScreenH);
    const ModalGeometry docked = playerShopGeometry(state, kShopScreenW, kShopScreenH, &bag);
    // When docked, its right edge sits 10 x scale to the left of the bag, and its top is aligned
    // with the bag's.
    EXPECT_NEAR(docked.x + docked.width + 10.0f * bag.scale, bag.x, 1e-3f);
    EXPECT_FLOAT_EQ(docked.y, bag.y);

    // Only Cancel acts, and it closes the shop alone.
    state.bagOpen = 1;
    state.playerShopOpen = 1;
    const float s = bag.scale;
    // Buttons are 100s apart starting at 18s, on a row 597s down. Cancel, button 1, is clicked
    // last, and the pointer is released between clicks so each click counts as a new press.
    for (const int button : {0, 2, 1}) {
        pointer(docked.x + 18.0f * s + 100.0f * s * static_cast<float>(button) + 10.0f * s, docked.y + 597.0f * s,
                true);
        frame();
        EXPECT_EQ(state.playerShopOpen, button == 1 ? 0 : 1);
        EXPECT_EQ(state.bagOpen, 1);
        pointer(0.0f, 0.0f, false);
        frame();
    }
}

TEST_F(RightMenu, PkToggleFlipsOncePerPress)
{
    state.pkStatusOpen = 1;
    const ModalGeometry g = smallRightMenuModalGeometry(kShopScreenW, kShopScreenH, 200.0f, core::Vec2{});
    const float s = g.scale;
    // The button is held down for two frames but flips PK mode only once, leaving it at 1.
    pointer(g.x + 120.0f * s, g.y + 150.0f * s, true);
    frame();
    frame(); // held
    EXPECT_EQ(state.pkModeEnabled, 1);
    clearLayers();
    pointer(g.x + 120.0f * s, g.y + 150.0f * s, false);
    frame();
    EXPECT_TRUE(text.has(set.modalLayer, i18n::get(i18n::StringKey{112}), 15.0f * s, kSmallModalBodyColor));
}

TEST_F(RightMenu, HelpAndSettingsDragOnTheirOwn)
{
    state.helpPanelOpen = 1;
    state.characterSheetOpen = 1;
    // The help modal is 260 wide. A 50 px drag moves the help offset by 50 and leaves the
    // character sheet where it was.
    const ModalGeometry g = smallRightMenuModalGeometry(kShopScreenW, kShopScreenH, 260.0f, core::Vec2{});
    pointer(g.x + 40.0f, g.y + 20.0f, true);
    frame();
    pointer(g.x + 90.0f, g.y + 50.0f, true);
    frame();
    EXPECT_FLOAT_EQ(state.helpModalOffset.x, 50.0f);
    EXPECT_FLOAT_EQ(state.characterSheetOffset.x, 0.0f);
}

struct Settings : RightMenu {
    Settings() { state.settingsModalOpen = 1; }

    // At 1280x720 the settings modal is drawn at scale 0.8.
    float scale() const { return 0.8f; }
    ModalGeometry modal() const
    {
        const float s = scale();
        // The modal is 520x342 scaled to 416x273.6 and centred, which puts it at (432, 223.2).
        return ModalGeometry{(1280.0f - 520.0f * s) / 2.0f, (720.0f - 342.0f * s) / 2.0f, 520.0f * s, 342.0f * s, s};
    }
    // The left end of the slider track of row k.
    float trackX() const
    {
        const ModalGeometry g = modal();
        // The track starts (28 + 464 - 52 - 190) x 0.8 = 200 px into the modal, at x 632, and is
        // 152 px long.
        return g.x + 28.0f * scale() + 464.0f * scale() - 52.0f * scale() - 190.0f * scale();
    }
    // Row k is centred 122 + 48k + 24 units below the modal top. Row 1 is at 223.2 + 194 x 0.8 =
    // 378.4.
    float rowCentre(int k) const { return modal().y + (122.0f + 48.0f * static_cast<float>(k) + 24.0f) * scale(); }
};

TEST_F(Settings, SliderJumpsToAClickAndClampsAtBothEnds)
{
    state.settingsTab = 0;
    const float s = scale();
    // A click a quarter of the way along row 1's track sets music to 0.25 and marks slider 1 as
    // held.
    pointer(trackX() + 0.25f * 190.0f * s, rowCentre(1), true);
    frame();
    EXPECT_NEAR(state.settings.musicVolume, 0.25f, 1e-4f);
    EXPECT_EQ(state.heldSettingsSlider, 1);
    pointer(trackX() - 300.0f, rowCentre(1) + 200.0f, true); // far outside the row: still held
    frame();
    EXPECT_FLOAT_EQ(state.settings.musicVolume, 0.0f);
    clearLayers();
    // The slider is still held, so a pointer far to the right at y 0 sets music to 1.
    pointer(trackX() + 900.0f, 0.0f, true);
    frame();
    EXPECT_FLOAT_EQ(state.settings.musicVolume, 1.0f);
    EXPECT_TRUE(text.has(set.modalLayer, "100%", 15.0f * s, kHudTextAccentGold));
    pointer(0.0f, 0.0f, false);
    frame();
    EXPECT_EQ(state.heldSettingsSlider, 0);
}

TEST_F(Settings, PercentTextRoundsTheValue)
{
    // Values are rounded rather than clamped: 0.005 becomes "1%" and 2.0 becomes "200%".
    EXPECT_EQ(settingsPercentText(0.25f), "25%");
    EXPECT_EQ(settingsPercentText(2.0f), "200%");
    EXPECT_EQ(settingsPercentText(0.005f), "1%");
}

TEST_F(Settings, RestoreDefaultsKeepsTheLanguageAndTheLanguageButtonsSwitchTexts)
{
    state.settingsTab = 3;
    state.settings.musicVolume = 0.9f;
    state.settings.showOverheadNameplates = false;
    state.settings.language = i18n::Language::Vietnamese;
    const ModalGeometry g = modal();
    const float s = scale();
    // Restore Defaults sits at (320, 300)s. It resets music to 0.5 and nameplates to true, but
    // keeps the chosen language.
    pointer(g.x + 320.0f * s, g.y + 300.0f * s, true); // Restore Defaults
    frame();
    EXPECT_FLOAT_EQ(state.settings.musicVolume, 0.5f);
    EXPECT_TRUE(state.settings.showOverheadNameplates);
    EXPECT_EQ(state.settings.language, i18n::Language::Vietnamese);

    // "Vietnamese" sits flush right on the language row.
    pointer(0.0f, 0.0f, false);
    frame();
    // The Vietnamese button is 20s in from the right end of the 464s content row, on row 0.
    pointer(g.x + 28.0f * s + 464.0f * s - 20.0f * s, rowCentre(0), true);
    frame();
    EXPECT_EQ(i18n::getLanguage(), i18n::Language::Vietnamese);
    clearLayers();
    pointer(0.0f, 0.0f, false);
    frame();
    // After the switch, the tab labels show the Vietnamese string and "Audio" is gone.
    EXPECT_TRUE(text.has(set.modalLayer, i18n::get(i18n::StringKey{186}), 15.0f * s, kHudTextPrimary));
    EXPECT_FALSE(text.has(set.modalLayer, "Audio", 15.0f * s, kHudTextPrimary));
    // The language is global, so it is set back to English for the tests that follow.
    i18n::setLanguage(i18n::Language::English);
}

TEST_F(Settings, ToggleRowFlipsOnAClickAnywhereOnTheRow)
{
    state.settingsTab = 1;
    // A click at the row's left end, far from any switch, still flips bloom on row 1. It leaves
    // shadows alone and marks the pointer as over the UI.
    pointer(modal().x + 60.0f, rowCentre(1), true);
    frame();
    EXPECT_FALSE(state.settings.bloomEnabled);
    EXPECT_TRUE(state.settings.shadowsEnabled);
    EXPECT_EQ(state.pointerOverUi, 1);
}

} // namespace
