#pragma once

// The cash shop's window body: the balance bar with "Top Up", the category rail, the paged listing grid
// with the detail panel or a status view (loading, failed with "Retry", empty category), and the
// purchase confirmation. The catalogue, purchases and top-ups travel through GameplayState to the game
// connection. Game thread only.

#include "engine/systems/hud/HudWidgetTypes.h"
#include "game/network/CashShopSystem.h"
#include "game/state/CashShopListingView.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::systems::hud {

// The shop's layout in design units; pixel = origin + scale x units.
struct CashShopPlacement {
    HudRect shopRect{0.0f, 0.0f, 884.0f, 592.0f};
    HudRect balanceRect{12.0f, 56.0f, 860.0f, 52.0f};
    HudRect railRect{12.0f, 120.0f, 176.0f, 460.0f};
    HudRect gridRect{200.0f, 120.0f, 376.0f, 460.0f};
    HudRect pagerRect{210.0f, 542.0f, 356.0f, 28.0f};
    HudRect detailRect{588.0f, 120.0f, 284.0f, 460.0f};
    HudRect statusRect{200.0f, 120.0f, 672.0f, 460.0f};
    float originX = 0.0f;
    float originY = 0.0f;
    float scale = 1.0f;

    HudRect toPixels(const HudRect& units) const
    {
        return HudRect{originX + scale * units.x, originY + scale * units.y, scale * units.width,
                       scale * units.height};
    }
};

// The steady clock in seconds, the time base of the shop's request and purchase stamps.
double cashShopSteadySeconds();

// "item_cape", "item_censer", "item_chest", "item_horn", "icon_bag" for categories 0 to 4, else
// "icon_shop".
const char* cashShopCategoryIcon(uint8_t category);

// The category text, then "Duration: N days" for a VIP pack and "Guaranteed Mythic after N rolls" for a
// lucky chest with guaranteed rolls.
std::vector<std::string> cashShopListingDescriptionLines(const quoravel::CashShopListingView& listing);

void drawCashShopListingPreview(HudCanvas& canvas, const HudRect& rect, const quoravel::CashShopListingView& listing);

// One card; returns whether it was clicked.
bool drawCashShopListingCard(HudCanvas& canvas, HudPointer& pointer, const HudRect& rect,
                             const quoravel::CashShopListingView& listing, bool selected);

// Nine cards a page, the page clamped into range first; a pager under them when there is more than one.
void drawCashShopListingGrid(HudCanvas& canvas, HudPointer& pointer, quoravel::GameplayState& state,
                             const CashShopPlacement& placement,
                             const std::vector<const quoravel::CashShopListingView*>& listings);

// The selected listing's preview, name, rarity, description, price against the balance, and Buy, which
// opens the confirmation.
void drawCashShopDetailPanel(HudCanvas& canvas, HudPointer& pointer, quoravel::GameplayState& state,
                             const CashShopPlacement& placement, const quoravel::CashShopListingView* listing);

// The dimmed screen and the dialog centred on the shop: Confirm hands the purchase to the connection,
// Cancel closes.
void drawCashShopPurchaseConfirmDialog(HudCanvas& canvas, HudPointer& pointer, quoravel::GameplayState& state,
                                       const HudRect& shopRect, const quoravel::CashShopListingView& listing);

// Loading (animated full stops), Failed with "Retry", or Browsing an empty category.
void drawCashShopStatusView(HudCanvas& canvas, HudPointer& pointer, quoravel::GameplayState& state,
                            const HudRect& rect, quoravel::network::CashShopLoadPhase phase,
                            float secondsSinceRequest);

void drawCashShopBody(HudCanvas& shopCanvas, HudCanvas& topCanvas, HudPointer& pointer,
                      quoravel::GameplayState& state, const CashShopPlacement& placement, const HudRect& shopRect,
                      bool escapePressed);

} // namespace vendrel::systems::hud
