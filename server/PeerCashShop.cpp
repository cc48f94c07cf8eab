/*
 * Serves a fixed catalogue of diamond listings and handles three kinds of request against the
 * player's account. A catalogue request returns the balance and all listings. A top-up adds to the
 * balance up to a cap. Any other request buys the listing whose id it carries, answering with a
 * result code and the new balance. listingAvailable lets time-limited listings depend on the sky's
 * time of day.
 */
#include "server/PeerWorldInternal.h"

#include <algorithm>
#include <vector>

namespace vendrel::quoravel::peer {

using namespace world;

namespace {

// 32 listings, the most one catalogue message holds: Costumes and VIP Packs fill a second page of nine
// cards; bows and arrows are utilities, so only VIP Packs show a duration.
constexpr uint32_t kNightLantern = 132;
const std::vector<Listing> kCatalogue = {
    {101, 0, 0, 50, 0, 0, "Traveller's Hat"},
    {102, 0, 1, 120, 0, 0, "Azure Cape"},
    {103, 0, 2, 300, 0, 0, "Jade Pendant"},
    {104, 0, 0, 40, 0, 0, "Straw Sandals"},
    {105, 0, 1, 110, 0, 0, "Crimson Sash"},
    {106, 0, 2, 280, 0, 0, "Scholar's Robe"},
    {107, 0, 1, 150, 0, 0, "Falconer's Gloves"},
    {108, 0, 3, 650, 0, 0, "Lotus Hairpin"},
    {109, 0, 3, 720, 0, 0, "Ironwood Mask"},
    {110, 0, 4, 1500, 0, 0, "Phoenix Mantle"},
    {111, 1, 1, 180, 0, 0, "Ember Trail"},
    {112, 1, 2, 320, 0, 0, "Frost Aura"},
    {113, 1, 2, 340, 0, 0, "Petal Drift"},
    {114, 1, 4, 1200, 0, 0, "Thunder Step"},
    {115, 2, 0, 60, 0, 0, "Wooden Chest"},
    {116, 2, 1, 150, 0, 30, "Bronze Chest"},
    {117, 2, 2, 400, 0, 15, "Silver Chest"},
    {118, 2, 3, 900, 0, 8, "Golden Chest"},
    {119, 3, 0, 90, 7, 0, "Wayfarer's Pass"},
    {120, 3, 1, 300, 30, 0, "Wayfarer's Pass"},
    {121, 3, 0, 120, 7, 0, "Merchant's Favour"},
    {122, 3, 1, 400, 30, 0, "Merchant's Favour"},
    {123, 3, 1, 150, 7, 0, "Hunter's Pact"},
    {124, 3, 2, 480, 30, 0, "Hunter's Pact"},
    {125, 3, 2, 500, 30, 0, "Elder's Blessing"},
    {126, 3, 3, 1300, 90, 0, "Elder's Blessing"},
    {127, 3, 3, 1400, 90, 0, "Guild Patron"},
    {128, 3, 4, 4000, 365, 0, "Founder's Seal"},
    {129, 4, 0, 30, 0, 0, "Bundle of Arrows"},
    {130, 4, 1, 90, 0, 0, "Feathered Arrows"},
    {131, 4, 2, 250, 0, 0, "Dragon Bow"},
    {kNightLantern, 4, 1, 80, 0, 0, "Night Market Lantern"},
};

} // namespace

std::span<const Listing> PeerWorld::catalogue() {
    return kCatalogue;
}

void PeerWorld::handleCashShop(Player& player, const ClientMessage& message) {
    Account& account = accounts.at(player.account);
    if (message.header.type == msg::CashShopCatalogRequest) {
        send(player, encodeCashShopCatalog(account.diamonds, kCatalogue));
        return;
    }
    const uint32_t value = std::get<IdMessage>(message.payload).id;
    if (message.header.type == msg::CashShopTopUp) {
        // The balance is capped: 999999999000 plus 5000 becomes 999999999999.
        account.diamonds = std::min<uint64_t>(account.diamonds + value, 999999999999ull);
        send(player, encodeCashShopBalance(account.diamonds));
        return;
    }
    // Listings are searched linearly by id.
    auto listing = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                                [value](const Listing& l) { return l.listingId == value; });
    if (listing == kCatalogue.end()) {
        send(player, encodeCashShopPurchaseResult(2, account.diamonds, 0, ""));
        return;
    }
    // The checks run in order: unknown id (2), unavailable (3), too few diamonds (1). A lantern
    // asked for in daytime is refused even when affordable.
    if (!listingAvailable(*listing)) {
        send(player, encodeCashShopPurchaseResult(3, account.diamonds, 0, ""));
        return;
    }
    if (account.diamonds < listing->priceDiamonds) {
        send(player, encodeCashShopPurchaseResult(1, account.diamonds, 0, ""));
        return;
    }
    // Diamonds are taken only after every check passes.
    account.diamonds -= listing->priceDiamonds;
    const uint8_t kind = listing->category == 2 ? 1 : 0; // chests are opened
    send(player, encodeCashShopPurchaseResult(0, account.diamonds, kind, listing->name));
}

bool PeerWorld::listingAvailable(const Listing& listing) const {
    if (listing.listingId == kNightLantern) {
        // Open only at night, with both bounds excluded: 0.8 is open, 0.5 is closed, and 0.25 and
        // 0.75 are closed.
        return sky.timeOfDay < 0.25f || sky.timeOfDay > 0.75f;
    }
    return true;
}

} // namespace vendrel::quoravel::peer
