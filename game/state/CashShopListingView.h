#pragma once

#include <cstdint>
#include <string>

namespace vendrel::quoravel {

// One cash-shop listing as the client keeps it, copied from the server's catalogue.
struct CashShopListingView {
    uint32_t listingId = 0;     // sent back in a purchase
    uint8_t category = 0;       // 0 Costumes, 1 Effects, 2 Lucky Chests, 3 VIP Packs, 4 Utilities
    int32_t rarity = 0;         // 0 Common .. 4 Mythic; chooses the card colour
    uint64_t priceDiamonds = 0;
    uint16_t durationDays = 0;   // VIP packs
    uint16_t guaranteeRolls = 0; // lucky chests: Mythic guaranteed after this many rolls, 0 none
    std::string name;            // UTF-8
};

} // namespace vendrel::quoravel
