/*
 * Holds the client's per-message table and answers lookups on it by message number. A 256-slot
 * index built at compile time maps each number to its row, so every lookup is one array read plus
 * a null check. The public functions read the name, the sizes or the connection from the found
 * row. The receive checks combine them, so a message's fields are read only when its type belongs
 * to the connection and it is long enough.
 */
#include "game/network/PacketCatalogue.h"

#include "game/network/PacketHeader.h"

#include <array>

namespace vendrel::quoravel::network {

namespace {

using shared::PacketType;
constexpr PacketConnection kGame = PacketConnection::Game;
constexpr PacketConnection kLogin = PacketConnection::Login;

// Columns: type, name, size sent, smallest size read, connection. A row with both sizes non-zero,
// such as PlayerHit or ChatMessage, goes in both directions; a 0 in one column closes that
// direction for the type. A type listed twice would leave the index pointing at the later row.
constexpr PacketCatalogueEntry kCatalogue[] = {
    {PacketType::ConnectRequest, "ConnectRequest", 81, 0, kGame},
    {PacketType::ConnectResponse, "ConnectResponse", 0, 21, kGame},
    {PacketType::PlayerTransform, "PlayerTransform", 46, 0, kGame},
    {PacketType::AvatarSnapshotBatch, "AvatarSnapshotBatch", 0, 9, kGame},
    {PacketType::PlayerName, "PlayerName", 0, 77, kGame},
    {PacketType::PlayerHit, "PlayerHit", 17, 17, kGame},
    {PacketType::EnvironmentSync, "EnvironmentSync", 0, 21, kGame},
    {PacketType::AnimalSnapshotBatch, "AnimalSnapshotBatch", 0, 9, kGame},
    {PacketType::AnimalHit, "AnimalHit", 17, 0, kGame},
    {PacketType::ArrowVolleyEvent, "ArrowVolleyEvent", 38, 38, kGame},
    {PacketType::AnimalDied, "AnimalDied", 0, 35, kGame},
    {PacketType::ChatMessage, "ChatMessage", 330, 330, kGame},
    {PacketType::CampfireSync, "CampfireSync", 0, 13, kGame},
    {PacketType::CampfireFuelAdded, "CampfireFuelAdded", 13, 0, kGame},
    {PacketType::ResourceNodeHarvested, "ResourceNodeHarvested", 14, 14, kGame},
    {PacketType::TravelRequest, "TravelRequest", 10, 0, kGame},
    {PacketType::DropPickUp, "DropPickUp", 13, 13, kGame},
    {PacketType::RegisterRequest, "RegisterRequest", 233, 0, kLogin},
    {PacketType::RegisterResponse, "RegisterResponse", 0, 19, kLogin},
    {PacketType::LoginRequest, "LoginRequest", 105, 0, kLogin},
    {PacketType::LoginResponse, "LoginResponse", 0, 45, kLogin},
    {PacketType::ServerListRequest, "ServerListRequest", 9, 0, kLogin},
    {PacketType::ServerListResponse, "ServerListResponse", 0, 562, kLogin},
    {PacketType::DuelChallenge, "DuelChallenge", 13, 0, kGame},
    {PacketType::DuelChallengeReceived, "DuelChallengeReceived", 0, 13, kGame},
    {PacketType::DuelAnswer, "DuelAnswer", 14, 0, kGame},
    {PacketType::DuelAnswerResult, "DuelAnswerResult", 0, 10, kGame},
    {PacketType::DuelStarted, "DuelStarted", 0, 21, kGame},
    {PacketType::DuelEnded, "DuelEnded", 0, 18, kGame},
    {PacketType::TradeRequest, "TradeRequest", 13, 0, kGame},
    {PacketType::TradeRequestReceived, "TradeRequestReceived", 0, 13, kGame},
    {PacketType::TradeAnswer, "TradeAnswer", 14, 0, kGame},
    {PacketType::TradeAnswerResult, "TradeAnswerResult", 0, 18, kGame},
    {PacketType::TradeOfferUpdate, "TradeOfferUpdate", 18, 0, kGame},
    {PacketType::TradePartnerOffer, "TradePartnerOffer", 0, 18, kGame},
    {PacketType::TradeReady, "TradeReady", 13, 0, kGame},
    {PacketType::TradePartnerReady, "TradePartnerReady", 0, 13, kGame},
    {PacketType::TradeConfirm, "TradeConfirm", 13, 0, kGame},
    {PacketType::TradeCompleted, "TradeCompleted", 0, 13, kGame},
    {PacketType::TradeCancel, "TradeCancel", 13, 0, kGame},
    {PacketType::TradeCancelled, "TradeCancelled", 0, 14, kGame},
    {PacketType::CashShopCatalogRequest, "CashShopCatalogRequest", 9, 0, kGame},
    {PacketType::CashShopCatalog, "CashShopCatalog", 0, 2773, kGame},
    {PacketType::CashShopPurchase, "CashShopPurchase", 13, 0, kGame},
    {PacketType::CashShopPurchaseResult, "CashShopPurchaseResult", 0, 99, kGame},
    {PacketType::CashShopTopUp, "CashShopTopUp", 13, 0, kGame},
    {PacketType::CashShopBalance, "CashShopBalance", 0, 17, kGame},
    {PacketType::LevelSync, "LevelSync", 0, 21, kGame},
    {PacketType::LevelReport, "LevelReport", 21, 0, kGame},
    {PacketType::SessionKicked, "SessionKicked", 0, 9, kGame},
    {PacketType::CharacterSaveStateSync, "CharacterSaveStateSync", 0, 573, kGame},
    {PacketType::CharacterSaveStateReport, "CharacterSaveStateReport", 573, 0, kGame},
};

// One slot per value a u8 message number can take, so findPacketCatalogueEntry cannot index past
// the end.
constexpr size_t kTypeCount = 256;

// Row index + 1 per message number, 0 for numbers outside the catalogue.
constexpr std::array<uint8_t, kTypeCount> kRowByType = [] {
    std::array<uint8_t, kTypeCount> rows{};
    for (size_t i = 0; i < std::size(kCatalogue); ++i) {
        // Storing index + 1 keeps 0 free to mean absent; with uint8_t slots the catalogue can hold
        // at most 255 rows.
        rows[size_t(kCatalogue[i].type)] = uint8_t(i + 1);
    }
    return rows;
}();

} // namespace

const PacketCatalogueEntry* findPacketCatalogueEntry(uint8_t type) {
    uint8_t row = kRowByType[type];
    return row == 0 ? nullptr : &kCatalogue[row - 1];
}

std::string_view packetTypeName(uint8_t type) {
    const PacketCatalogueEntry* entry = findPacketCatalogueEntry(type);
    return entry ? entry->name : std::string_view("unknown");
}

size_t sentPacketSize(shared::PacketType type) {
    const PacketCatalogueEntry* entry = findPacketCatalogueEntry(uint8_t(type));
    return entry ? entry->sentSize : 0;
}

size_t minimumReceivedPacketSize(shared::PacketType type) {
    const PacketCatalogueEntry* entry = findPacketCatalogueEntry(uint8_t(type));
    return entry ? entry->minimumReceivedSize : 0;
}

bool isAcceptedOnConnection(PacketConnection connection, uint8_t type) {
    const PacketCatalogueEntry* entry = findPacketCatalogueEntry(type);
    // A type the client only sends has minimumReceivedSize 0 and is refused: AnimalHit (17, 0)
    // arriving on the game connection gives false. LoginResponse there also gives false, since its
    // row belongs to the login connection.
    return entry && entry->connection == connection && entry->minimumReceivedSize > 0;
}

bool isReadablePacket(PacketConnection connection, const uint8_t* data, size_t size) {
    // Fewer than 9 bytes are refused before data[0] is read; the null test comes first, so a
    // receive with no buffer is refused too.
    if (data == nullptr || size <= kPacketHeaderSize - 1) {
        return false;
    }
    if (!isAcceptedOnConnection(connection, data[0])) {
        return false;
    }
    // The entry cannot be null here because isAcceptedOnConnection just found it. Examples: a
    // 9-byte AvatarSnapshotBatch passes (minimum 9); a 200-byte ChatMessage fails (minimum 330); a
    // longer one passes.
    return size >= findPacketCatalogueEntry(data[0])->minimumReceivedSize;
}

} // namespace vendrel::quoravel::network
