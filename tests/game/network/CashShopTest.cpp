/*
 * Tests the cash shop's network handling by writing server messages byte by byte, feeding them to
 * a connected session, and reading the results from GameplayState, the sfx cue queue and the
 * transport's sent list. Incoming catalogue, purchase-result and balance messages must be dropped
 * when short and must tolerate trailing bytes. Their counts and balances must be capped or
 * clamped. Outgoing requests come from latch fields in the state, which one update turns into
 * sends and clears. Two time rules are checked at exact boundaries: the catalogue load phase and
 * the purchase timeout.
 */
#include "game/i18n/I18n.h"
#include "game/network/CashShopSystem.h"
#include "game/sfx/CueQueue.h"
#include "tests/game/network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vendrel::test {
namespace {

using namespace quoravel;
using network::CashShopLoadPhase;

// Values for one catalogue record. The unread byte has no matching field in the listing view.
struct ListingSpec {
    uint32_t id = 0;
    uint8_t category = 0;
    int32_t rarity = 0;
    uint64_t price = 0;
    uint8_t unread = 0;
    uint16_t days = 0;
    uint16_t rolls = 0;
    Bytes name = text("", 64);
};

// Low byte first: 300 becomes {0x2C, 0x01}.
Bytes u16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// Record layout is 4+1+4+8+1+2+2+64 = 86 bytes: id, category, rarity as raw 32 bits, price,
// unread, days, rolls, name. A rarity of -1 is written as 0xFFFFFFFF and must read back as -1.
Bytes listingBytes(const ListingSpec& l) {
    return bytes({u32(l.id), {l.category}, u32(uint32_t(l.rarity)), u64(l.price), {l.unread}, u16(l.days),
                  u16(l.rolls), l.name});
}

// A catalogue message with 32 listing records; those not given are zero.
Bytes catalogMessage(uint64_t balance, uint32_t count, const std::vector<ListingSpec>& listings) {
    // Always 32 records, whatever count says, so count can exceed the records present. The size is
    // 9 header bytes + 8 + 4 + 32 × 86 = 2773, as asserted below.
    Bytes out = bytes({header(52, 1), u64(balance), u32(count)});
    for (size_t i = 0; i < 32; ++i) {
        out = bytes({out, listingBytes(i < listings.size() ? listings[i] : ListingSpec{})});
    }
    return out;
}

// Layout is 9 + 1 result + 4 filler + 8 balance + 12 filler + 1 kind + 64 name = 99 bytes. The
// 0xCC filler reaches none of the checked fields.
Bytes purchaseResult(uint8_t result, uint64_t balance, uint8_t kind, const std::string& name) {
    return bytes({header(54, 1), {result}, u32(0xCCCCCCCC), u64(balance), Bytes(12, 0xCC), {kind}, text(name, 64)});
}

class CashShop : public ConnectedSessionFixture {
protected:
    // Keeps sends whose first byte falls in 51..56, the shop's message types here, and expects
    // each to be reliable. It clears the whole sent list, so the next call sees only newer sends.
    std::vector<Bytes> shopSends() {
        std::vector<Bytes> out;
        for (const auto& s : transport->sent) {
            if (s.bytes[0] >= 51 && s.bytes[0] <= 56) {
                EXPECT_TRUE(s.reliable);
                out.push_back(s.bytes);
            }
        }
        transport->sent.clear();
        return out;
    }
    // Received messages take effect during update, so one zero-length frame follows each receive.
    void deliver(const Bytes& message) {
        receive(message);
        update(0.0f);
    }
};

// Each builder writes the header for the given value and then its argument, low byte first. The
// catalogue request has no body.
TEST(CashShopMessages, RequestsAreBuiltByteByByte) {
    const auto request = network::buildCashShopCatalogRequest(7);
    EXPECT_EQ(Bytes(request.begin(), request.end()), header(51, 7));
    const auto purchase = network::buildCashShopPurchase(7, 0x0A0B0C0D);
    EXPECT_EQ(Bytes(purchase.begin(), purchase.end()), bytes({header(53, 7), u32(0x0A0B0C0D)}));
    const auto topUp = network::buildCashShopTopUp(7, 300);
    EXPECT_EQ(Bytes(topUp.begin(), topUp.end()), bytes({header(55, 7), u32(300)}));
}

// The unread bytes 0xFF and 0xAB appear nowhere. Every other field is copied unchanged, including
// the full 64-bit price and rarity -1. A name filling all 64 bytes with no zero byte is kept
// whole.
TEST_F(CashShop, CatalogueFieldsAreCopiedAsTheyAreAndTheUnreadByteIsSkipped) {
    ListingSpec cape{0x01020304, 0, 4, 0x1122334455667788ull, 0xFF, 0, 0, text("Cloud Cape", 64)};
    ListingSpec chest{77, 2, 3, 1500, 0xAB, 0, 90, text("Phoenix Chest", 64)};
    ListingSpec vip{78, 3, -1, 0, 0, 30, 0, Bytes(64, 'N')}; // a name without a zero byte
    deliver(catalogMessage(123456789, 3, {cape, chest, vip}));

    EXPECT_EQ(state.diamondBalance, 123456789);
    ASSERT_EQ(state.cashShopListings.size(), 3u);
    const CashShopListingView& a = state.cashShopListings[0];
    EXPECT_EQ(a.listingId, 0x01020304u);
    EXPECT_EQ(a.category, 0);
    EXPECT_EQ(a.rarity, 4);
    EXPECT_EQ(a.priceDiamonds, 0x1122334455667788ull);
    EXPECT_EQ(a.name, "Cloud Cape");
    const CashShopListingView& b = state.cashShopListings[1];
    EXPECT_EQ(b.guaranteeRolls, 90);
    EXPECT_EQ(b.durationDays, 0);
    EXPECT_EQ(b.category, 2);
    const CashShopListingView& c = state.cashShopListings[2];
    EXPECT_EQ(c.durationDays, 30);
    EXPECT_EQ(c.rarity, -1);
    EXPECT_EQ(c.name, std::string(64, 'N'));
    EXPECT_EQ(state.cashShopCatalogReceived, 1);
}

TEST_F(CashShop, CatalogueCountsAreCappedAndACatalogueReplacesTheListWhole) {
    struct Case {
        uint32_t count;
        size_t expected;
    };
    std::vector<ListingSpec> all(32);
    for (uint32_t i = 0; i < 32; ++i) all[i].id = 100 + i;
    // Counts above 32, even 0xFFFFFFFF, give 32 listings. Smaller counts take that many from the
    // front, so the last id is 100 + expected - 1, for example 104 for count 5. Each catalogue
    // replaces the previous list whole, and cashShopCatalogReceived stays 1 instead of counting.
    for (const Case c : {Case{40, 32}, Case{0xFFFFFFFF, 32}, Case{32, 32}, Case{5, 5}, Case{0, 0}}) {
        SCOPED_TRACE(c.count);
        deliver(catalogMessage(1, c.count, all));
        ASSERT_EQ(state.cashShopListings.size(), c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(state.cashShopListings.back().listingId, 100 + c.expected - 1);
        }
        EXPECT_EQ(state.cashShopCatalogReceived, 1);
    }
}

TEST_F(CashShop, ShortMessagesAreDroppedAndTrailingBytesIgnored) {
    state.diamondBalance = 5;
    state.cashShopPurchaseInFlight = 1;
    const Bytes catalog = catalogMessage(9, 1, {ListingSpec{1}});
    const Bytes result = purchaseResult(0, 9, 0, "Hat");
    const Bytes balance = bytes({header(56, 1), u64(9)});
    // These sizes make n = size - 1 the longest prefix tried: 2772 for the catalogue and 98 for
    // the result.
    ASSERT_EQ(catalog.size(), 2773u);
    ASSERT_EQ(result.size(), 99u);
    for (const Bytes* message : {&catalog, &result, &balance}) {
        // Every prefix from 0 bytes up is received and one update handles them all. None may
        // change the balance, the catalogue flag, the pending purchase or the cues.
        for (size_t n = 0; n < message->size(); ++n) receive(prefix(*message, n));
        update(0.0f);
    }
    EXPECT_EQ(state.diamondBalance, 5);
    EXPECT_EQ(state.cashShopCatalogReceived, 0);
    EXPECT_EQ(state.cashShopPurchaseInFlight, 1) << "a 98-byte result leaves the purchase pending";
    EXPECT_TRUE(cues().empty());

    // Three extra bytes after a balance message do not stop it from applying.
    deliver(bytes({balance, {1, 2, 3}}));
    EXPECT_EQ(state.diamondBalance, 9);
}

TEST_F(CashShop, PurchaseResultsShowTheirTextsCuesAndBalance) {
    struct Case {
        uint8_t result;
        uint8_t kind;
        const char* notice;
        bool error;
        sfx::SfxCue cue;
        int64_t balanceAfter;
    };
    // Result 0 takes the message balance and names the item; the chest text appears only for kind
    // 1, while kinds 0 and 7 both say "Purchased". Any other result keeps the balance at 1000,
    // shows an error notice (with empty text for an unknown code such as 98) and queues UiError.
    // Every result clears the pending purchase and sets a 3 s notice with no resource kind.
    const Case cases[] = {
        {0, 0, "Purchased: Jade Hat", false, sfx::SfxCue::Purchase, 880},
        {0, 1, "Chest opened, you received: Jade Hat", false, sfx::SfxCue::Purchase, 880},
        {0, 7, "Purchased: Jade Hat", false, sfx::SfxCue::Purchase, 880},
        {1, 0, "Not enough Diamonds.", true, sfx::SfxCue::UiError, 1000},
        {2, 1, "That item does not exist.", true, sfx::SfxCue::UiError, 1000},
        {3, 0, "That item is not available right now.", true, sfx::SfxCue::UiError, 1000},
        {98, 0, "", true, sfx::SfxCue::UiError, 1000},
    };
    for (const Case& c : cases) {
        // The trace label is result × 100 + kind, for example 201 for result 2 with kind 1.
        SCOPED_TRACE(int(c.result) * 100 + c.kind);
        state.diamondBalance = 1000;
        state.cashShopPurchaseInFlight = 1;
        // The notice starts with text and Wood, so each case shows the result overwrote both.
        state.collectionNotice = {"old", 0.0f, shared::ResourceKind::Wood, 0};
        sfx::cueRequests().pending.clear();
        deliver(purchaseResult(c.result, 880, c.kind, "Jade Hat"));
        EXPECT_EQ(state.cashShopPurchaseInFlight, 0);
        EXPECT_EQ(state.diamondBalance, c.balanceAfter);
        EXPECT_EQ(state.collectionNotice.text, c.notice);
        EXPECT_EQ(state.collectionNotice.secondsLeft, 3.0f);
        EXPECT_EQ(state.collectionNotice.kind, shared::ResourceKind::None);
        EXPECT_EQ(state.collectionNotice.negative, c.error ? 1 : 0);
        EXPECT_EQ(cues(), std::vector<sfx::SfxCue>{c.cue});
    }
}

TEST_F(CashShop, BalanceBeyondTheSignedRangeIsHeldAtTheLargest) {
    // The balance is unsigned 64-bit on the wire. Values above INT64_MAX are stored as INT64_MAX,
    // and smaller ones unchanged.
    deliver(bytes({header(56, 1), u64(0xFFFFFFFFFFFFFFFFull)}));
    EXPECT_EQ(state.diamondBalance, INT64_MAX);
    deliver(bytes({header(56, 1), u64(42)}));
    EXPECT_EQ(state.diamondBalance, 42);
}

TEST_F(CashShop, LatchesAreSentOnceInOrderAndCleared) {
    state.cashShopCatalogRequested = 1;
    state.cashShopPurchaseListingId = 0x33;
    state.cashShopPurchaseInFlight = 1;
    // Top-up pressed twice before the frame: still one latch.
    state.cashShopTopUpRequested = 1;
    state.cashShopTopUpAmount = 300;
    state.cashShopTopUpRequested = 1;
    // One update turns the three latches into three reliable sends, in the order catalogue,
    // purchase, top-up, each carrying its argument. The request latches and listing id are
    // cleared, so a second update sends nothing.
    update(0.0f);
    EXPECT_EQ(shopSends(), (std::vector<Bytes>{header(51, 7), bytes({header(53, 7), u32(0x33)}),
                                               bytes({header(55, 7), u32(300)})}));
    EXPECT_EQ(state.cashShopCatalogRequested, 0);
    EXPECT_EQ(state.cashShopPurchaseListingId, 0u);
    EXPECT_EQ(state.cashShopTopUpRequested, 0);
    EXPECT_EQ(state.cashShopPurchaseInFlight, 1) << "pending until the result";
    update(0.0f);
    EXPECT_TRUE(shopSends().empty());
}

TEST_F(CashShop, CatalogueStatusLoadsForSixSecondsThenFails) {
    state.cashShopCatalogRequestTime = 100.0;
    struct Case {
        double now;
        CashShopLoadPhase phase;
    };
    // Loading holds while now minus the request time is below 6 s: 105.99 gives Loading, 106.0
    // gives Failed. A new request time returns the phase to Loading, and a received catalogue
    // gives Browsing at any time.
    for (const Case c : {Case{100.0, CashShopLoadPhase::Loading}, Case{105.99, CashShopLoadPhase::Loading},
                         Case{106.0, CashShopLoadPhase::Failed}, Case{500.0, CashShopLoadPhase::Failed}}) {
        EXPECT_EQ(network::cashShopLoadPhase(state, c.now), c.phase) << c.now;
    }
    state.cashShopCatalogRequestTime = 500.0; // retry
    EXPECT_EQ(network::cashShopLoadPhase(state, 501.0), CashShopLoadPhase::Loading);
    deliver(catalogMessage(0, 0, {}));
    EXPECT_EQ(network::cashShopLoadPhase(state, 9999.0), CashShopLoadPhase::Browsing);
}

TEST_F(CashShop, APurchaseWithoutAnswerTimesOutAfterEightSecondsOfFrames) {
    state.cashShopPurchaseInFlight = 1;
    state.cashShopPurchaseRequestTime = 50.0;
    double now = 50.0;
    int expiredFrame = -1;
    // The loop stops at the first expiring frame. At frame 128, now is 50 + 128/16 = 58.0, so the
    // timeout fires when exactly 8 s have passed; frame 127, at 57.9375, does not.
    for (int frame = 1; frame <= 600 && expiredFrame < 0; ++frame) {
        now += 1.0 / 16.0; // exact in binary, so the boundary frame is exact
        if (network::expireCashShopPurchase(state, now)) expiredFrame = frame;
    }
    EXPECT_EQ(expiredFrame, 128); // 8 s of 1/16 s frames
    EXPECT_EQ(state.cashShopPurchaseInFlight, 0);
    EXPECT_EQ(state.collectionNotice.text, "The server did not respond, please try again.");
    EXPECT_EQ(state.collectionNotice.negative, 1);
    EXPECT_EQ(state.collectionNotice.secondsLeft, 3.0f);
    EXPECT_EQ(cues(), std::vector<sfx::SfxCue>{sfx::SfxCue::UiError});
    EXPECT_FALSE(network::expireCashShopPurchase(state, now + 100.0)) << "nothing pending any more";

    // A late result is still applied in full.
    deliver(purchaseResult(0, 70, 0, "Fan"));
    // After the timeout, the late result still sets balance and notice as if it had arrived in
    // time.
    EXPECT_EQ(state.diamondBalance, 70);
    EXPECT_EQ(state.collectionNotice.text, "Purchased: Fan");
}

} // namespace
} // namespace vendrel::test
