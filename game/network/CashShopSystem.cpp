/*
 * Builds the cash shop's outgoing messages, decodes the server's catalogue, purchase-result and
 * balance replies into GameplayState, and drives the panels' time-outs. Requests start as latches
 * in the state, which sendCashShopRequests turns into reliable messages and clears. The replies
 * overwrite the balance and the listings and end a pending purchase. cashShopLoadPhase and
 * expireCashShopPurchase compare the stored request times with the current time, so the
 * pending-purchase flag is cleared by a result or by the time-out, whichever comes first.
 */
#include "game/network/CashShopSystem.h"

#include "game/i18n/I18n.h"
#include "game/network/PacketBytes.h"
#include "game/network/PacketCatalogue.h"
#include "game/network/PacketHeader.h"
#include "game/network/PacketText.h"
#include "game/network/PacketType.h"
#include "game/network/ReliableSend.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <limits>
#include <span>

namespace vendrel::quoravel::network {
namespace {

using shared::PacketType;

// Catalogue layout: balance u64 at 9, count u32 at 17, then 86-byte records from 21. Since 21 + 32
// × 86 = 2773, the smallest catalogue accepted, every record up to the count cap lies inside the
// packet.
constexpr size_t kListingsOffset = 21;
// Purchase result layout: result byte at 9, balance u64 at 14, result kind at 34, 64-byte name
// from 35, ending at byte 99, the minimum size checked.
constexpr size_t kPurchaseResultOffset = 9;
constexpr size_t kPurchaseBalanceOffset = 14;
constexpr size_t kPurchaseKindOffset = 34;
constexpr size_t kPurchaseNameOffset = 35;
constexpr size_t kPurchaseNameSize = 64;

constexpr int32_t kPurchasedTextKey = 277;         // + result kind: 277 a purchase, 278 a chest opening
constexpr int32_t kFirstPurchaseErrorTextKey = 279; // results 1 to 3: keys 279 to 281
constexpr int32_t kNoResponseTextKey = 282;
constexpr uint8_t kChestOpeningKind = 1;
constexpr uint8_t kLastKnownPurchaseError = 3;
constexpr float kNoticeSeconds = 3.0f;

template <size_t N>
MessageBytes<N> headerOnly(PacketType type, uint32_t senderId) {
    // Zero-initialised, so every byte after the header stays 0 until a builder writes its payload.
    MessageBytes<N> message{};
    beginPacket(message, PacketHeader{uint8_t(type), senderId, 0});
    return message;
}

// The balance field is unsigned on the wire and signed in the game state; a value past the signed
// range would turn negative, so it is held at the largest one.
int64_t balanceFromWire(uint64_t value) {
    // A wire value of 2^63 becomes 9223372036854775807; anything at or below that passes
    // unchanged.
    return int64_t(std::min<uint64_t>(value, uint64_t(std::numeric_limits<int64_t>::max())));
}

void showNotice(GameplayState& state, std::string text, bool error) {
    state.collectionNotice.text = std::move(text);
    state.collectionNotice.secondsLeft = kNoticeSeconds;
    state.collectionNotice.kind = shared::ResourceKind::None;
    state.collectionNotice.negative = error ? 1 : 0;
}

} // namespace

MessageBytes<kCashShopCatalogRequestSize> buildCashShopCatalogRequest(uint32_t senderId) {
    return headerOnly<kCashShopCatalogRequestSize>(PacketType::CashShopCatalogRequest, senderId);
}

MessageBytes<kCashShopPurchaseSize> buildCashShopPurchase(uint32_t senderId, uint32_t listingId) {
    auto message = headerOnly<kCashShopPurchaseSize>(PacketType::CashShopPurchase, senderId);
    // The listing id follows the header, little-endian; header plus 4 bytes make the 13-byte
    // message.
    writeU32Le(message.data() + kPacketHeaderSize, listingId);
    return message;
}

MessageBytes<kCashShopTopUpSize> buildCashShopTopUp(uint32_t senderId, uint32_t amount) {
    auto message = headerOnly<kCashShopTopUpSize>(PacketType::CashShopTopUp, senderId);
    writeU32Le(message.data() + kPacketHeaderSize, amount);
    return message;
}

void CashShopSystem::handleCatalogResult(const uint8_t* data, size_t size) {
    if (data == nullptr || size < minimumReceivedPacketSize(PacketType::CashShopCatalog)) {
        return;
    }
    // The balance is replaced before the listings, so even a catalogue with count 0 updates it.
    state.diamondBalance = balanceFromWire(readU64Le(data + 9));
    state.cashShopListings.clear();
    // Capped at 32 so reads never pass the 2773 bytes checked above; a server count of 40 gives 32
    // listings and the rest are ignored.
    const uint32_t count = std::min(readU32Le(data + 17), kCashShopMaxListings);
    for (uint32_t i = 0; i < count; ++i) {
        // Record: id at 0, category at 4, rarity at 5, price at 9, duration at 18, guarantee rolls
        // at 20, name in bytes 22 to 85.
        const uint8_t* record = data + kListingsOffset + kCashShopListingRecordSize * i;
        CashShopListingView listing;
        listing.listingId = readU32Le(record);
        listing.category = record[4];
        listing.rarity = int32_t(readU32Le(record + 5));
        listing.priceDiamonds = readU64Le(record + 9);
        // Byte 17 of the record is not read.
        listing.durationDays = uint16_t(record[18] | record[19] << 8);
        listing.guaranteeRolls = uint16_t(record[20] | record[21] << 8);
        listing.name = readPacketText(std::span<const uint8_t>(record + 22, kCashShopListingNameSize));
        state.cashShopListings.push_back(std::move(listing));
    }
    // Set last, so cashShopLoadPhase reports Browsing from now on, whatever the list holds.
    state.cashShopCatalogReceived = 1;
}

void CashShopSystem::handlePurchaseResult(const uint8_t* data, size_t size) {
    if (data == nullptr ||
        size < minimumReceivedPacketSize(PacketType::CashShopPurchaseResult)) {
        return;
    }
    // Cleared for every result, success or error, so the panel can confirm another purchase.
    state.cashShopPurchaseInFlight = 0;
    const uint8_t result = data[kPurchaseResultOffset];
    if (result == 0) {
        state.diamondBalance = balanceFromWire(readU64Le(data + kPurchaseBalanceOffset));
        sfx::requestCue(sfx::SfxCue::Purchase);
        // Kinds other than a chest opening read as a plain purchase rather than some unrelated text.
        const int32_t key = kPurchasedTextKey + (data[kPurchaseKindOffset] == kChestOpeningKind ? 1 : 0);
        const std::string item =
            readPacketText(std::span<const uint8_t>(data + kPurchaseNameOffset, kPurchaseNameSize));
        // Key 277 or 278, formatted with the item name read from the packet.
        showNotice(state, i18n::format(i18n::StringKey{key}, {item}), false);
        return;
    }
    std::string text;
    // Results 1 to 3 map to keys 279 to 281 (result 2 gives 280). Any higher result shows an empty
    // error notice, still with the error sound.
    if (result <= kLastKnownPurchaseError) {
        text = i18n::get(i18n::StringKey{kFirstPurchaseErrorTextKey + result - 1});
    }
    showNotice(state, std::move(text), true);
    sfx::requestCue(sfx::SfxCue::UiError);
}

void CashShopSystem::handleBalance(const uint8_t* data, size_t size) {
    if (data == nullptr || size < minimumReceivedPacketSize(PacketType::CashShopBalance)) {
        return;
    }
    // Same balance offset as in the catalogue; nothing else in the packet is read.
    state.diamondBalance = balanceFromWire(readU64Le(data + 9));
}

void sendCashShopRequests(platform::NetworkTransport& transport, const NetworkConnectionState& connection,
                          GameplayState& state) {
    const uint32_t sender = connection.assignedEntityId;
    // Each latch is tested and cleared on its own, so all three requests can go out in one call.
    if (state.cashShopCatalogRequested != 0) {
        sendReliable(transport, buildCashShopCatalogRequest(sender));
        state.cashShopCatalogRequested = 0;
    }
    // A listing id of 0 means no purchase is wanted, so a listing with id 0 can never be bought
    // through this latch.
    if (state.cashShopPurchaseListingId != 0) {
        sendReliable(transport, buildCashShopPurchase(sender, state.cashShopPurchaseListingId));
        state.cashShopPurchaseListingId = 0;
    }
    if (state.cashShopTopUpRequested != 0) {
        // A negative amount is nothing the server could grant; it goes as 0 rather than wrapped.
        sendReliable(transport, buildCashShopTopUp(sender, uint32_t(std::max<int32_t>(state.cashShopTopUpAmount, 0))));
        state.cashShopTopUpRequested = 0;
    }
}

CashShopLoadPhase cashShopLoadPhase(const GameplayState& state, double nowSeconds) {
    if (state.cashShopCatalogReceived != 0) {
        return CashShopLoadPhase::Browsing;
    }
    // Strict comparison: with a request at 10.0 s, 15.9 s is Loading and 16.0 s is already Failed.
    return nowSeconds - state.cashShopCatalogRequestTime < kCashShopCatalogTimeoutSeconds ? CashShopLoadPhase::Loading
                                                                                        : CashShopLoadPhase::Failed;
}

bool expireCashShopPurchase(GameplayState& state, double nowSeconds) {
    // Nothing pending, or under 8 s since cashShopPurchaseRequestTime. With a request at 20.0 s, a
    // call at 28.0 s expires it.
    if (state.cashShopPurchaseInFlight == 0 ||
        nowSeconds - state.cashShopPurchaseRequestTime < kCashShopPurchaseTimeoutSeconds) {
        return false;
    }
    state.cashShopPurchaseInFlight = 0;
    showNotice(state, i18n::get(i18n::StringKey{kNoResponseTextKey}), true);
    sfx::requestCue(sfx::SfxCue::UiError);
    return true;
}

} // namespace vendrel::quoravel::network
