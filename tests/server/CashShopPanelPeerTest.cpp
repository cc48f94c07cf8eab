// The cash shop's body against the peer: a click on "Top Up" and a purchase confirmed in the dialog
// travel to the server, and the balance the body shows follows its answers.

#include "game/hud/CashShopPanels.h"
#include "engine/systems/hud/PanelPalette.h"
#include "server/PeerServer.h"
#include "tests/game/hud/PanelTestSupport.h"
#include "tests/server/PeerTestClients.h"

#include <gtest/gtest.h>

namespace vendrel::test {
namespace {

namespace peer = quoravel::peer;
using namespace systems::hud;

// Only 1000 PBKDF2 iterations, so registering and logging in the test account stays quick.
peer::PeerOptions peerOptions()
{
    peer::PeerOptions options;
    options.pbkdf2Iterations = 1000;
    options.animals = 0;
    return options;
}

// Draws the cash shop body from `state` one frame at a time and reads back the text it drew.
// `state` is held by reference, so the client's state must outlive the driver.
struct ShopDriver {
    explicit ShopDriver(RecordingUiResources& ui, quoravel::GameplayState& gameState)
        : state(gameState), text(ui, 1280.0f, 720.0f)
    {
        layer.initWithSharedAtlas(ui.registry, &ui.device, uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                  ui.roughnessFallback, nullptr, false, nullptr, 20);
    }

    // One frame of the body, clicking at (x, y) when asked.
    void frame(float x = 0.0f, float y = 0.0f, bool click = false)
    {
        // Cleared first so the text finder sees only this frame's text, not an amount left from an
        // earlier frame.
        layer.vertices.clear();
        HudCanvas shop{&layer, nullptr, 1280, 720, 1.0f};
        HudCanvas top{&layer, nullptr, 1280, 720, 1.0f};
        HudPointer pointer{x, y, click, true, false};
        // The body fills an 884 by 592 rectangle at the origin, so the click points in the test
        // are in that space.
        drawCashShopBody(shop, top, pointer, state, CashShopPlacement{}, HudRect{0.0f, 0.0f, 884.0f, 592.0f}, false);
    }

    bool showsBalance(const std::string& amount)
    {
        // Draws a fresh frame so the amount read back follows the state as it is now.
        frame();
        return text.has(layer, amount, 22.0f, kHudTextAmountGold);
    }

    quoravel::GameplayState& state;
    systems::UITextSystem layer;
    TextFinder text;
};

TEST(CashShopPanelPeer, TopUpThenPurchaseChangeTheBalanceShown)
{
    RecordingUiResources ui;
    peer::PeerServer server(peerOptions());
    ASSERT_TRUE(server.start());
    LoginClient login(server.url());
    const LoginResult account = login.registerAndLogin("shopper");
    ASSERT_TRUE(account.ok);
    GameClient client("Shopper", account.session);
    client.network.init(client.context, client.state, server.url(), client.environment);
    // Pumps the client until its save-state reporting is enabled, before any shop request is made.
    ASSERT_TRUE(runUntil({&client}, [&] { return client.network.saveStateReports.reportingEnabled; }));

    ShopDriver shop(ui, client.state);
    // Marks a catalog request, stamped with the shop's steady clock, for the client's network loop
    // to send.
    client.state.cashShopCatalogRequested = 1;
    client.state.cashShopCatalogRequestTime = cashShopSteadySeconds();
    ASSERT_TRUE(runUntil({&client}, [&] { return client.state.cashShopCatalogReceived != 0; }));
    EXPECT_TRUE(shop.showsBalance("0"));

    shop.frame(790.0f, 82.0f, true); // "Top Up"
    // Starting from 0, one top-up leaves a balance of 300.
    ASSERT_TRUE(runUntil({&client}, [&] { return client.state.diamondBalance == 300; }));
    EXPECT_TRUE(shop.showsBalance("300"));

    // A frame without a click, after which a listing must be selected for "Buy" to act on.
    shop.frame();
    ASSERT_NE(client.state.cashShopSelectedListingId, 0u);
    shop.frame(700.0f, 540.0f, true); // "Buy" opens the confirmation
    ASSERT_EQ(client.state.cashShopConfirmOpen, 1);
    shop.frame(300.0f, 370.0f, true); // "Confirm"
    ASSERT_EQ(client.state.cashShopPurchaseInFlight, 1);
    ASSERT_TRUE(runUntil({&client}, [&] { return client.state.cashShopPurchaseInFlight == 0; }));
    // 300 minus the 50 the purchase costs gives 250.
    EXPECT_EQ(client.state.diamondBalance, 250); // the first costume, 50 Diamonds
    EXPECT_TRUE(shop.showsBalance("250"));
    // The server recorded no protocol violations during the whole exchange.
    EXPECT_TRUE(server.violations().empty());
}

} // namespace
} // namespace vendrel::test
