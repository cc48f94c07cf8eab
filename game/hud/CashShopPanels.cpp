/*
 * Draws the diamond cash shop: a balance bar with a top-up button, a category rail, a paged grid
 * of listings, a detail panel, a purchase confirmation dialog, and a status view for loading or
 * failure. drawCashShopBody is the entry point. It filters state.cashShopListings by the selected
 * category, repairs the selected listing id, calls expireCashShopPurchase, and then draws. Every
 * action only sets state flags such as cashShopTopUpRequested, cashShopConfirmOpen,
 * cashShopPurchaseInFlight or cashShopCatalogRequested, and each request is stamped with
 * cashShopSteadySeconds. While the dialog is open, the body draws with a disabled copy of the
 * pointer, and the dialog draws on the top canvas with the real one.
 */
#include "game/hud/CashShopPanels.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/HudWidgets.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/HudStrings.h"
#include "game/hud/MmoBagCurrencyFooter.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/i18n/I18n.h"
#include "game/network/CashShopSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;
using i18n::StringKey;
using quoravel::CashShopListingView;
using quoravel::GameplayState;

namespace {

// A page is a 3 × 3 grid of cards.
constexpr int kCardsPerPage = 9;
// A top-up always requests this fixed amount.
constexpr int32_t kTopUpAmount = 300;
// Categories of the rail tabs, top to bottom.
constexpr uint8_t kCashShopTabOrder[5] = {0, 1, 2, 3, 4};

void outline(HudCanvas& c, const HudRect& r, const core::Vec3& colour, float border)
{
    hudDrawRect(c, r, colour, 1.0f, 0.0f, border);
}

std::string ellipsized(const HudCanvas& c, const std::string& value, float width, float size)
{
    // Ellipsizes using the canvas's own text measure at the given size.
    return hudEllipsizeToWidth(value, width, [&](const std::string& t) { return hudMeasureText(c, t, size); });
}

void drawIcon(HudCanvas& c, const std::string& name, float cx, float cy, float size)
{
    // A canvas without an icon set draws text and rectangles but no icons.
    if (c.icons != nullptr) {
        c.icons->drawIcon(name, cx, cy, size, c.width, c.height, false, 1.0f);
    }
}

uint64_t balanceOf(const GameplayState& state)
{
    return diamondAmountForDisplay(state.diamondBalance);
}

std::string leftAfterPurchase(uint64_t balance, uint64_t price)
{
    // Clamped at 0: a balance of 100 with a price of 300 shows 0 left, not a wrapped value.
    return i18n::format(StringKey{247}, {hudFormatGroupedAmount(balance > price ? balance - price : 0)});
}

const std::string& categoryLabel(uint8_t category)
{
    // Categories 0 to 4 map to keys 260 to 264; any other category asks for key -1.
    return hudText(category <= 4 ? StringKey{260 + category} : StringKey{-1});
}

} // namespace

double cashShopSteadySeconds()
{
    // Seconds since the steady clock's epoch. The clock is monotonic, and only differences between
    // these values are meaningful, for example against the request times stored in state.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) / 1e9;
}

const char* cashShopCategoryIcon(uint8_t category)
{
    static const char* const icons[5] = {"item_cape", "item_censer", "item_chest", "item_horn", "icon_bag"};
    // A category outside 0 to 4 gets a generic shop icon.
    return category <= 4 ? icons[category] : "icon_shop";
}

std::vector<std::string> cashShopListingDescriptionLines(const CashShopListingView& listing)
{
    std::vector<std::string> lines;
    // The first line is always present, empty for an unknown category. Category 3 adds a duration
    // line, and category 2 adds a guarantee line when guaranteeRolls is non-zero.
    lines.emplace_back(listing.category <= 4 ? i18n::get(StringKey{265 + listing.category}) : "");
    if (listing.category == 3) {
        lines.push_back(i18n::format(StringKey{258}, {std::to_string(listing.durationDays)}));
    }
    if (listing.category == 2 && listing.guaranteeRolls != 0) {
        lines.push_back(
            i18n::format(StringKey{259}, {i18n::get(StringKey{274}), std::to_string(listing.guaranteeRolls)}));
    }
    return lines;
}

void drawCashShopListingPreview(HudCanvas& c, const HudRect& r, const CashShopListingView& listing)
{
    // An inset fill, a rarity tint at 0.22 alpha over it, a rarity outline, and the category icon
    // at 66% of the width.
    const core::Vec3 rarity = hudRarityTierColor(listing.rarity);
    hudFillRect(c, r, kHudInsetFill, 1.0f);
    hudFillRect(c, r, rarity, 0.22f);
    outline(c, r, rarity, 2.0f * c.scale);
    drawIcon(c, cashShopCategoryIcon(listing.category), r.x + r.width / 2.0f, r.y + r.height / 2.0f,
             0.66f * r.width);
}

bool drawCashShopListingCard(HudCanvas& c, HudPointer& pointer, const HudRect& r, const CashShopListingView& listing,
                             bool selected)
{
    const float k = c.scale;
    // Hover is reported back through pointer.hovered so the caller knows the pointer is over the
    // shop.
    const bool hovered = hudPointerInside(pointer, r);
    if (hovered) {
        pointer.hovered = true;
    }
    const core::Vec3 rarity = hudRarityTierColor(listing.rarity);
    hudFillRect(c, r, selected ? kHudSelectionFill : kHudInsetFill, 1.0f);
    outline(c, r, selected ? kHudSelectionBorder : kHudInsetBorder, (selected ? 3.0f : 2.0f) * k);
    // Card layout in unscaled units: a 56 preview plate at the top, the name at 84, the price row
    // at 106, and a 4-high rarity stripe along the bottom edge.
    const float plate = 56.0f * k;
    drawCashShopListingPreview(c, HudRect{r.x + r.width / 2.0f - plate / 2.0f, r.y + 10.0f * k, plate, plate},
                               listing);
    const float textSize = 15.0f * k;
    const std::string name = ellipsized(c, listing.name, r.width - 12.0f * k, textSize);
    const float centreX = r.x + r.width / 2.0f;
    hudDrawText(c, name, centreX - hudMeasureText(c, name, textSize) / 2.0f, r.y + 84.0f * k + 0.35f * textSize, textSize,
           kHudTextPrimary);
    const std::string price = hudFormatGroupedAmount(listing.priceDiamonds);
    const float rowY = r.y + 106.0f * k;
    // The icon, a 6 gap and the price text are centred together as one row.
    const float left = centreX - (6.0f * k + 16.0f * k + hudMeasureText(c, price, textSize)) / 2.0f;
    drawIcon(c, "icon_diamond", left + 8.0f * k, rowY, 16.0f * k);
    hudDrawText(c, price, left + 16.0f * k + 6.0f * k, rowY + 0.35f * textSize, textSize, kHudTextAmountGold);
    hudFillRect(c, HudRect{r.x, r.y + r.height - 4.0f * k, r.width, 4.0f * k}, rarity, 1.0f);
    if (hovered && !selected) {
        hudFillRect(c, r, kHudHoverOverlay, 0.12f);
    }
    // True only for a click while hovered; the caller turns it into a selection.
    return hovered && pointer.clicked;
}

void drawCashShopListingGrid(HudCanvas& c, HudPointer& pointer, GameplayState& state, const CashShopPlacement& p,
                             const std::vector<const CashShopListingView*>& listings)
{
    const int n = static_cast<int>(listings.size());
    // Rounds up to whole pages, with at least one: 10 listings give 18 / 9 = 2 pages, and 0
    // listings give 1.
    const int pages = std::max(1, (n + 8) / kCardsPerPage);
    // The clamped page is written back, so a list that shrank, such as after a category switch,
    // never leaves the page past the end.
    const int page = std::clamp(state.cashShopGridPage, 0, pages - 1);
    state.cashShopGridPage = page;
    const HudRect grid = p.toPixels(p.gridRect);
    hudFillRect(c, grid, kHudPanelFill, 1.0f);
    outline(c, grid, kHudPanelBorder, 2.0f * c.scale);
    const float k = p.scale;
    for (int i = 0; i < kCardsPerPage && page * kCardsPerPage + i < n; ++i) {
        const CashShopListingView& listing = *listings[static_cast<size_t>(page * kCardsPerPage + i)];
        // Card i sits in column i % 3 at a 122 pitch and row i / 3 at a 138 pitch, in layout units
        // scaled by p.scale.
        const HudRect card{p.originX + k * (p.gridRect.x + 10.0f + static_cast<float>(i % 3) * 122.0f),
                           p.originY + k * (p.gridRect.y + 10.0f + static_cast<float>(i / 3) * 138.0f), 112.0f * k,
                           128.0f * k};
        // The body found `selected` before the grid ran, so a click here shows in the detail panel
        // from the next frame.
        if (drawCashShopListingCard(c, pointer, card, listing,
                                    listing.listingId == state.cashShopSelectedListingId)) {
            state.cashShopSelectedListingId = listing.listingId;
        }
    }
    // The pager appears only when there is more than one page.
    if (n <= kCardsPerPage) {
        return;
    }
    const HudRect pager = p.toPixels(p.pagerRect);
    // Square buttons as tall as the pager, disabled on the first and last page.
    const bool previous = drawHudButton(c, pointer, HudRect{pager.x, pager.y, pager.height, pager.height}, "<",
                                        HudButtonTone::Secondary, page > 0, 15.0f)
                              .clicked;
    const bool next = drawHudButton(c, pointer,
                                    HudRect{pager.x + pager.width - pager.height, pager.y, pager.height, pager.height},
                                    ">", HudButtonTone::Secondary, page < pages - 1, 15.0f)
                          .clicked;
    hudDrawTextCentered(c, std::to_string(page + 1) + " / " + std::to_string(pages), pager.x + pager.width / 2.0f,
                        pager.y + pager.height / 2.0f, 15.0f, kHudTextMuted);
    // The page change is stored now and drawn from the next frame.
    state.cashShopGridPage = next ? page + 1 : previous ? page - 1 : page;
}

void drawCashShopDetailPanel(HudCanvas& c, HudPointer& pointer, GameplayState& state, const CashShopPlacement& p,
                             const CashShopListingView* listing)
{
    const float k = p.scale;
    const float cs = c.scale;
    const HudRect panel = p.toPixels(p.detailRect);
    hudFillRect(c, panel, kHudPanelFill, 1.0f);
    outline(c, panel, kHudPanelBorder, 2.0f * cs);
    if (listing == nullptr) {
        hudDrawTextCentered(c, hudText(StringKey{257}), panel.x + panel.width / 2.0f, panel.y + panel.height / 2.0f,
                            15.0f, kHudTextMuted);
        return;
    }
    const HudRect& d = p.detailRect;
    // These convert layout units into pixels at the placement's origin and scale.
    const auto px = [&](float units) { return p.originX + k * units; };
    const auto py = [&](float units) { return p.originY + k * units; };
    const float columnLeft = px(d.x + 16.0f);
    const float columnWidth = k * (d.width - 32.0f);
    const float columnCentre = columnLeft + columnWidth / 2.0f;
    drawCashShopListingPreview(c, HudRect{px(d.x + d.width / 2.0f - 56.0f), py(d.y + 16.0f), 112.0f * k, 112.0f * k},
                               *listing);
    const float nameSize = 20.0f * cs;
    const std::string name = ellipsized(c, listing->name, columnWidth, nameSize);
    hudDrawText(c, name, columnCentre - hudMeasureText(c, name, nameSize) / 2.0f, py(d.y + 136.0f + 15.0f) + 0.35f * nameSize,
           nameSize, kHudTextPrimary);
    // Rarities 0 to 4 take keys 270 to 274; any other rarity gets no label.
    const std::string rarityLabel =
        listing->rarity >= 0 && listing->rarity <= 4 ? i18n::get(StringKey{270 + listing->rarity}) : "";
    hudDrawTextCentered(c, rarityLabel, columnCentre, py(d.y + 166.0f + 11.0f), 15.0f,
                        hudRarityTierColor(listing->rarity));

    const float textSize = 15.0f * cs;
    // Description lines fill layout units 196 to 264. Once a baseline passes the limit, `full`
    // stops both loops, so long text is cut rather than spilling into the price rows.
    const float limit = py(d.y + 196.0f + 68.0f);
    float baseline = py(d.y + 196.0f) + textSize;
    bool full = false;
    for (const std::string& line : cashShopListingDescriptionLines(*listing)) {
        // Without a text layer there is no atlas to measure with, so each line is drawn unwrapped.
        const std::vector<std::string> wrapped =
            c.layer != nullptr ? wrapUiTextIntoLines(c.layer->atlas, line, textSize, columnWidth)
                               : std::vector<std::string>{line};
        for (const std::string& part : wrapped) {
            if (baseline > limit) {
                full = true;
                break;
            }
            hudDrawText(c, part, columnLeft, baseline, textSize, kHudTextMuted);
            baseline += 1.4f * textSize;
        }
        if (full) {
            break;
        }
    }

    const uint64_t balance = balanceOf(state);
    const uint64_t price = listing->priceDiamonds;
    // 2 means a purchase is in flight, 1 means the balance is short, 0 means the listing can be
    // bought. A purchase in flight takes precedence over a short balance.
    const int purchaseState = state.cashShopPurchaseInFlight ? 2 : balance < price ? 1 : 0;
    const float bottom = d.y + d.height;
    const float priceRowTop = bottom - 142.0f;
    hudFillRect(c, HudRect{columnLeft, py(priceRowTop) - 5.0f * cs, columnWidth, 2.0f * cs},
                kHudDividerColor, 1.0f);
    // The label is drawn on the left and the diamond amount right-aligned at the column's edge.
    const auto amountRow = [&](int32_t key, float rowTop, uint64_t amount, const core::Vec3& colour) {
        const float centre = py(rowTop + 13.0f);
        hudDrawText(c, i18n::get(StringKey{key}), columnLeft, centre + 0.35f * textSize, textSize, kHudTextMuted);
        drawHudIconAmount(c, "icon_diamond", amount, columnLeft + columnWidth, centre, 18.0f, 16.0f, colour,
                          HudHorizontalAnchor::Right);
    };
    amountRow(245, priceRowTop, price, kHudTextAmountGold);
    amountRow(246, bottom - 116.0f, balance, kHudTextPrimary);
    std::string after;
    core::Vec3 afterColour = kHudTextMuted;
    // State 0 shows what is left after buying, state 1 shows the shortfall in the danger colour,
    // and state 2 shows nothing.
    if (purchaseState == 0) {
        after = leftAfterPurchase(balance, price);
    } else if (purchaseState == 1) {
        // Here balance < price, so the subtraction stays positive: a price of 500 and a balance of
        // 120 show 380.
        after = i18n::format(StringKey{248}, {hudFormatGroupedAmount(price - balance)});
        afterColour = kHudTextDanger;
    }
    hudDrawTextCentered(c, after, columnCentre, py(bottom - 90.0f + 11.0f), 15.0f, afterColour);
    // The label key is picked by purchaseState. The button is enabled only in state 0, and a click
    // only opens the dialog.
    static constexpr int32_t kButtonKeys[3] = {242, 244, 243};
    const HudRect buy{columnLeft, py(bottom - 60.0f), columnWidth, 44.0f * k};
    if (drawHudButton(c, pointer, buy, hudText(StringKey{kButtonKeys[purchaseState]}),
                      purchaseState == 0 ? HudButtonTone::Primary : HudButtonTone::Secondary, purchaseState == 0,
                      17.0f)
            .clicked) {
        state.cashShopConfirmOpen = 1;
    }
}

void drawCashShopPurchaseConfirmDialog(HudCanvas& c, HudPointer& pointer, GameplayState& state,
                                       const HudRect& shopRect, const CashShopListingView& listing)
{
    const float s = c.scale;
    // Dims the whole screen at 0.6 alpha behind the dialog.
    hudDrawRect(c, HudRect{0.0f, 0.0f, static_cast<float>(c.width), static_cast<float>(c.height)},
                core::Vec3{0.0f, 0.0f, 0.0f}, 0.6f, 0.0f, 0.0f);
    // The 400 × 236 dialog is centred on the shop rectangle.
    const float x = shopRect.x + shopRect.width / 2.0f - 200.0f * s;
    const float y = shopRect.y + shopRect.height / 2.0f - 118.0f * s;
    if (c.layer != nullptr) {
        drawModalBackdrop(*c.layer, ModalGeometry{x, y, 400.0f * s, 236.0f * s, s}, c.width, c.height);
    }
    const std::string title = i18n::get(StringKey{249});
    hudDrawText(c, title, x + 200.0f * s - hudMeasureText(c, title, 20.0f * s) / 2.0f, y + 34.0f * s + 0.35f * 20.0f * s,
           20.0f * s, kHudTextAccentGold);
    hudFillRect(c, HudRect{x + 20.0f * s, y + 59.0f * s, 360.0f * s, 2.0f * s}, kHudDividerColor, 1.0f);
    drawCashShopListingPreview(c, HudRect{x + 20.0f * s, y + 76.0f * s, 72.0f * s, 72.0f * s}, listing);
    const float column = x + 112.0f * s;
    const std::string name = ellipsized(c, listing.name, 268.0f * s, 18.0f * s);
    hudDrawText(c, name, column, y + 90.0f * s + 0.35f * 18.0f * s, 18.0f * s, kHudTextPrimary);
    drawHudIconAmount(c, "icon_diamond", listing.priceDiamonds, column, y + 118.0f * s, 18.0f, 16.0f,
                      kHudTextAmountGold, HudHorizontalAnchor::Left);
    // Recomputed from the current balance every frame the dialog is open.
    hudDrawText(c, leftAfterPurchase(balanceOf(state), listing.priceDiamonds), column, y + 146.0f * s + 0.35f * 15.0f * s,
           15.0f * s, kHudTextMuted);
    const float buttonTop = y + 174.0f * s;
    if (drawHudButton(c, pointer, HudRect{x + 206.0f * s, buttonTop, 174.0f * s, 42.0f * s}, hudText(StringKey{251}),
                      HudButtonTone::Secondary)
            .clicked) {
        state.cashShopConfirmOpen = 0;
    }
    if (drawHudButton(c, pointer, HudRect{x + 20.0f * s, buttonTop, 174.0f * s, 42.0f * s}, hudText(StringKey{250}),
                      HudButtonTone::Primary)
            .clicked) {
        // Confirming closes the dialog, marks the purchase in flight, and records the listing and
        // a timestamp from the same clock drawCashShopBody passes to expireCashShopPurchase.
        state.cashShopConfirmOpen = 0;
        state.cashShopPurchaseInFlight = 1;
        state.cashShopPurchaseListingId = listing.listingId;
        state.cashShopPurchaseRequestTime = cashShopSteadySeconds();
    }
}

void drawCashShopStatusView(HudCanvas& c, HudPointer& pointer, GameplayState& state, const HudRect& r,
                            quoravel::network::CashShopLoadPhase phase, float secondsSinceRequest)
{
    const float s = c.scale;
    const float cx = r.x + r.width / 2.0f;
    const float cy = r.y + r.height / 2.0f;
    hudFillRect(c, r, kHudPanelFill, 1.0f);
    outline(c, r, kHudPanelBorder, 2.0f * s);
    using quoravel::network::CashShopLoadPhase;
    // Browsing with no listings shows an empty-category text, Failed offers a retry, and any other
    // phase shows the loading line.
    if (phase == CashShopLoadPhase::Browsing) {
        hudDrawTextCentered(c, hudText(StringKey{256}), cx, cy, 15.0f, kHudTextMuted);
        return;
    }
    if (phase == CashShopLoadPhase::Failed) {
        const std::string failed = i18n::get(StringKey{253});
        hudDrawText(c, failed, cx - hudMeasureText(c, failed, 20.0f * s) / 2.0f, cy - 34.0f * s + 0.35f * 20.0f * s, 20.0f * s,
               kHudTextDanger);
        hudDrawTextCentered(c, hudText(StringKey{254}), cx, cy, 15.0f, kHudTextMuted);
        if (drawHudButton(c, pointer, HudRect{cx - 70.0f * s, cy + 17.0f * s, 140.0f * s, 40.0f * s},
                          hudText(StringKey{255}), HudButtonTone::Primary)
                .clicked) {
            // Retry sets the catalog request flag and its time, which the loading dots then count
            // from.
            state.cashShopCatalogRequested = 1;
            state.cashShopCatalogRequestTime = cashShopSteadySeconds();
        }
        return;
    }
    const std::string_view loading = i18n::get(StringKey{252});
    // Two steps per second over four counts. At 1.6 s, floor(3.2) = 3 gives three dots; at 2.1 s,
    // 4 % 4 = 0 gives none. Negative elapsed time is treated as 0.
    const int dots = static_cast<int>(std::floor(2.0f * std::max(secondsSinceRequest, 0.0f))) % 4;
    static std::string shown; // kept across frames: a warm frame allocates nothing
    shown.assign(loading).append(static_cast<size_t>(dots), '.');
    // Centred on the width without dots, so the text does not shift as dots appear.
    hudDrawText(c, shown, cx - hudMeasureText(c, loading, 20.0f * s) / 2.0f,
           cy + 0.35f * 20.0f * s, 20.0f * s, kHudTextPrimary);
}

void drawCashShopBody(HudCanvas& shopCanvas, HudCanvas& topCanvas, HudPointer& pointer, GameplayState& state,
                      const CashShopPlacement& p, const HudRect& shopRect, bool escapePressed)
{
    // These point into state.cashShopListings and are used within this call only.
    std::vector<const CashShopListingView*> listings;
    for (const CashShopListingView& listing : state.cashShopListings) {
        if (listing.category == state.cashShopSelectedCategory) {
            listings.push_back(&listing);
        }
    }
    // Repairs the selection: with no listings in the category it is 0, and a selection outside the
    // category moves to the first listing.
    if (listings.empty()) {
        state.cashShopSelectedListingId = 0;
    } else if (std::none_of(listings.begin(), listings.end(), [&](const CashShopListingView* l) {
                   return l->listingId == state.cashShopSelectedListingId;
               })) {
        state.cashShopSelectedListingId = listings.front()->listingId;
    }
    const CashShopListingView* selected = nullptr;
    // Found by id across all listings; it stays nullptr when the id is 0.
    for (const CashShopListingView& listing : state.cashShopListings) {
        if (state.cashShopSelectedListingId != 0 && listing.listingId == state.cashShopSelectedListingId) {
            selected = &listing;
            break;
        }
    }
    // The dialog closes when there is no catalog or no selected listing, or on Escape.
    if (!state.cashShopCatalogReceived || selected == nullptr) {
        state.cashShopConfirmOpen = 0;
    } else if (state.cashShopConfirmOpen && escapePressed) {
        state.cashShopConfirmOpen = 0;
    }
    const double now = cashShopSteadySeconds();
    // Expiry runs before drawing, so purchaseState in the detail panel already reflects a
    // timed-out purchase.
    quoravel::network::expireCashShopPurchase(state, now);

    // A copy of the pointer, disabled while the dialog is open so controls underneath ignore
    // clicks. Its hover is merged back into the real pointer below.
    HudPointer body = pointer;
    if (state.cashShopConfirmOpen) {
        body.enabled = false;
    }
    HudCanvas& c = shopCanvas;
    const float s = c.scale;
    const HudRect bar = p.toPixels(p.balanceRect);
    hudFillRect(c, bar, kHudInsetFill, 1.0f);
    outline(c, bar, kHudInsetBorder, 2.0f * s);
    const float barMiddle = bar.y + bar.height / 2.0f;
    // The label follows the amount's drawn width plus a 14 gap.
    const float amountWidth = drawHudIconAmount(c, "icon_diamond", balanceOf(state), bar.x + 16.0f * s, barMiddle,
                                                28.0f, 22.0f, kHudTextAmountGold, HudHorizontalAnchor::Left);
    hudDrawText(c, i18n::get(StringKey{240}), bar.x + 16.0f * s + amountWidth + 14.0f * s,
           barMiddle + 0.35f * 15.0f * s, 15.0f * s, kHudTextMuted);
    const HudRect topUp{bar.x + bar.width - 16.0f * s - 124.0f * s, barMiddle - 17.0f * s, 124.0f * s, 34.0f * s};
    // Disabled while a top-up request is still pending.
    if (drawHudButton(c, body, topUp, hudText(StringKey{241}), HudButtonTone::Primary,
                      state.cashShopTopUpRequested == 0, 15.0f)
            .clicked) {
        state.cashShopTopUpRequested = 1;
        state.cashShopTopUpAmount = kTopUpAmount;
    }

    const HudRect rail = p.toPixels(p.railRect);
    hudFillRect(c, rail, kHudPanelFill, 1.0f);
    outline(c, rail, kHudPanelBorder, 2.0f * s);
    for (size_t i = 0; i < std::size(kCashShopTabOrder); ++i) {
        const uint8_t category = kCashShopTabOrder[i];
        // Tabs are 72 tall at an 80 pitch, one per category in kCashShopTabOrder.
        const HudRect tab{rail.x + 8.0f * s, rail.y + 8.0f * s + 80.0f * s * static_cast<float>(i),
                          rail.width - 16.0f * s, 72.0f * s};
        if (drawHudRailTab(c, body, tab, cashShopCategoryIcon(category), categoryLabel(category),
                           state.cashShopSelectedCategory == category)
                .clicked) {
            // Switching category clears the selection and the page. The repair above then selects
            // the first listing on the next frame.
            state.cashShopSelectedCategory = category;
            state.cashShopSelectedListingId = 0;
            state.cashShopGridPage = 0;
        }
    }

    // The grid and detail panel need a received catalog with listings in this category; otherwise
    // the status view shows the seconds since the catalog request.
    if (state.cashShopCatalogReceived && !listings.empty()) {
        drawCashShopListingGrid(c, body, state, p, listings);
        drawCashShopDetailPanel(c, body, state, p, selected);
    } else {
        const auto phase = quoravel::network::cashShopLoadPhase(state, now);
        drawCashShopStatusView(c, body, state, p.toPixels(p.statusRect), phase,
                               static_cast<float>(now - state.cashShopCatalogRequestTime));
    }
    pointer.hovered = pointer.hovered || body.hovered;
    // The dialog is drawn last, on the top canvas with the real pointer, so it covers the body and
    // alone takes the clicks.
    if (state.cashShopConfirmOpen && selected != nullptr) {
        drawCashShopPurchaseConfirmDialog(topCanvas, pointer, state, shopRect, *selected);
    }
}

} // namespace vendrel::systems::hud
