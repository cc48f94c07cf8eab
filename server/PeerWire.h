#pragma once

// The peer's own reading and writing of the wire format: little-endian, packed, a 9-byte header
// (u8 type, u32 sender id, u32 sequence) before every payload. Written apart from the client's codec so
// that each checks the other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vendrel::quoravel::peer {

inline constexpr size_t kHeaderSize = 9;

// Message numbers the peer reads or writes.
namespace msg {
inline constexpr uint8_t ConnectRequest = 0, ConnectResponse = 1, PlayerTransform = 2, AvatarSnapshotBatch = 3,
                         PlayerName = 7, PlayerHit = 8, EnvironmentSync = 9, AnimalSnapshotBatch = 10, AnimalHit = 11,
                         ArrowVolleyEvent = 12, AnimalDied = 13, ChatMessage = 14, CampfireSync = 15,
                         CampfireFuelAdded = 16, ResourceNodeHarvested = 19, TravelRequest = 20, DropPickUp = 21,
                         RegisterRequest = 22, RegisterResponse = 23, LoginRequest = 24, LoginResponse = 25,
                         ServerListRequest = 26, ServerListResponse = 27, DuelChallenge = 28,
                         DuelChallengeReceived = 29, DuelAnswer = 30, DuelAnswerResult = 31, DuelStarted = 32,
                         DuelEnded = 33, TradeRequest = 35, TradeRequestReceived = 36, TradeAnswer = 37,
                         TradeAnswerResult = 38, TradeOfferUpdate = 39, TradePartnerOffer = 40, TradeReady = 41,
                         TradePartnerReady = 42, TradeConfirm = 43, TradeCompleted = 44, TradeCancel = 45,
                         TradeCancelled = 46, CashShopCatalogRequest = 51, CashShopCatalog = 52,
                         CashShopPurchase = 53, CashShopPurchaseResult = 54, CashShopTopUp = 55,
                         CashShopBalance = 56, LevelSync = 57, LevelReport = 58, SessionKicked = 59, CharacterSaveStateSync = 60,
                         CharacterSaveStateReport = 61;
}

// The exact size of a message a client sends; 0 for a number no client sends.
size_t clientMessageSize(uint8_t type);

// True for 22, 24 and 26.
bool isLoginRequestType(uint8_t type);

struct Header {
    uint8_t type = 0;
    uint32_t senderId = 0;
    uint32_t sequence = 0;
};

struct Vec3f {
    float x = 0, y = 0, z = 0;
};

// --- client messages, as the peer reads them ---

struct ConnectRequest {
    std::string name;
    uint64_t sessionValue = 0;
};
struct PlayerTransform {
    uint64_t connectionValue = 0;
    float clock = 0;
    Vec3f position;
    float yaw = 0;
    uint8_t animationState = 0;
    float health = 0;
    float maxHealth = 0;
};
struct TargetDamage { // 8 PlayerHit, 11 AnimalHit
    uint32_t target = 0;
    float damage = 0;
};
struct ArrowVolley {
    Vec3f origin;
    Vec3f velocity;
    uint8_t targetKind = 0;
    uint32_t targetId = 0;
};
struct Chat {
    uint8_t channel = 0;
    std::string sender;
    std::string text;
};
struct CampfireFuel {
    float fuel = 0;
};
struct Harvest {
    uint8_t nodeKind = 0;
    uint32_t node = 0;
};
struct Travel {
    uint8_t town = 0;
};
struct LevelReport {
    uint32_t level = 0;
    uint64_t experience = 0;
};
struct RegisterRequest {
    std::string username;
    std::string password;
    std::string email;
};
struct LoginRequest {
    std::string username;
    std::string password;
};
struct HeaderOnly {}; // 26, 51
struct IdMessage {    // 21, 28, 35, 41, 43, 45, 53 (listing), 55 (amount)
    uint32_t id = 0;
};
struct IdAnswer { // 30, 37
    uint32_t id = 0;
    uint8_t accept = 0;
};
struct TradeOffer { // 39
    uint32_t tradeId = 0;
    uint8_t kind = 0;
    uint32_t value = 0;
};

inline constexpr size_t kSaveRecordSize = 564;
struct SavedLocation {
    uint8_t town = 5;
    uint8_t hasPosition = 0;
    Vec3f position;
    float yaw = 0;
};
struct SaveStateReport { // 61: the record as sent, and its location
    std::array<uint8_t, kSaveRecordSize> record{};
    SavedLocation location;
};

using ClientPayload = std::variant<ConnectRequest, PlayerTransform, TargetDamage, ArrowVolley, Chat, CampfireFuel,
                                   Harvest, Travel, LevelReport, RegisterRequest, LoginRequest, HeaderOnly, IdMessage,
                                   IdAnswer, TradeOffer, SaveStateReport>;

struct ClientMessage {
    Header header;
    ClientPayload payload;
};

// Why a client message was dropped.
enum class DropReason : uint8_t {
    None,
    ShorterThanHeader,
    NotAClientMessage,
    WrongSize,
    NotFinite,     // a float field is NaN or infinite
    OutOfRange,    // a town, flag or count outside its range
    Count,
};
std::string_view dropReasonName(DropReason reason);

// The range checks of a save record (kSaveRecordSize bytes, as from byte 9 of message 61); `location`
// gets the record's location, valid when None is returned.
DropReason checkSaveRecord(const uint8_t* record, SavedLocation& location);

// Reads one client message of exactly its size. On failure returns the reason and leaves `out` unspecified.
DropReason decodeClientMessage(std::span<const uint8_t> bytes, ClientMessage& out);

// --- little-endian primitives ---

uint32_t readU32(const uint8_t* p);
uint64_t readU64(const uint8_t* p);
float readF32(const uint8_t* p);
void writeU16(uint8_t* p, uint16_t v);
void writeU32(uint8_t* p, uint32_t v);
void writeU64(uint8_t* p, uint64_t v);
void writeF32(uint8_t* p, float v);
// Zero-padded text, cut below `field` bytes at a character boundary.
void writeText(uint8_t* p, size_t field, std::string_view text);
// The bytes up to the first zero, or all `field` bytes.
std::string readText(const uint8_t* p, size_t field);
// A name or text a client chose, safe inside a quoted log line: control bytes, the quote and the
// backslash become \xNN escapes, so one line of the log stays one line whatever a client sends.
std::string escapeForLog(std::string_view text);

// --- server messages, as the peer writes them (sender 0, sequence 0) ---

using Bytes = std::vector<uint8_t>;

Bytes encodeConnectResponse(uint32_t entityId, uint64_t connectionValue);             // 21
Bytes encodePlayerName(uint32_t entityId, std::string_view name);                     // 77
Bytes encodePlayerHit(uint32_t target, float damage);                                 // 17
Bytes encodeArrowVolley(const ArrowVolley& volley);                                   // 38
Bytes encodeChat(uint8_t channel, std::string_view sender, std::string_view text);   // 330
Bytes encodeCampfireSync(float fuel);                                                  // 13
Bytes encodeHarvest(uint8_t nodeKind, uint32_t node);                                  // 14
Bytes encodeDropPickUp(uint32_t dropId);                                               // 13
Bytes encodeRegisterResponse(bool ok, uint64_t value, uint8_t code);                   // 19
Bytes encodeLoginResponse(bool ok, uint64_t loginValue, uint64_t sessionValue, uint8_t code,
                          const SavedLocation& location); // 45

struct ServerEntry {
    uint32_t id = 0;
    std::string name;
    bool online = false;
};
inline constexpr size_t kServerListEntries = 8;
Bytes encodeServerList(std::span<const ServerEntry> servers); // always 562; at most 8 entries

Bytes encodeIdMessage(uint8_t type, uint32_t id);                                     // 13: 29, 36, 42, 44
Bytes encodeDuelAnswerResult(bool accepted);                                           // 10
Bytes encodeDuelStarted(uint32_t duelId, uint32_t first, uint32_t second);            // 21
Bytes encodeDuelEnded(uint32_t duelId, uint32_t winner);                               // 18
Bytes encodeTradeAnswerResult(uint32_t tradeId, uint32_t partner, bool accepted);     // 18
Bytes encodeTradePartnerOffer(uint32_t tradeId, uint8_t kind, uint32_t value);         // 18
Bytes encodeTradeCancelled(uint32_t tradeId, uint8_t reason);                          // 14

struct Listing {
    uint32_t listingId = 0;
    uint8_t category = 0;
    int32_t rarity = 0;
    uint64_t priceDiamonds = 0;
    uint16_t durationDays = 0;
    uint16_t guaranteeRolls = 0;
    std::string name;
};
inline constexpr size_t kCatalogueListings = 32;
Bytes encodeCashShopCatalog(uint64_t balance, std::span<const Listing> listings); // always 2773
Bytes encodeCashShopPurchaseResult(uint8_t result, uint64_t balance, uint8_t resultKind,
                                   std::string_view itemName); // 99
Bytes encodeCashShopBalance(uint64_t balance);                 // 17
Bytes encodeLevelSync(uint32_t level, uint64_t experience);    // 21
Bytes encodeEnvironmentSync(float timeOfDay, float weather, float lightning); // 21
Bytes encodeSessionKicked();                                   // 9, the header alone
Bytes encodeSaveStateSync(std::span<const uint8_t, kSaveRecordSize> record); // 573

struct AvatarRecord {
    uint32_t id = 0;
    Vec3f position;
    float yaw = 0;
    uint8_t animationState = 0;
    float health = 0;
    float maxHealth = 0;
};
struct AnimalRecord {
    uint32_t id = 0;
    uint8_t species = 0;
    Vec3f position;
    float yaw = 0;
    float health = 0;
    float maxHealth = 0;
    uint8_t tier = 0;
    uint32_t lootSeed = 0;
};
inline constexpr size_t kAvatarRecordSize = 29;
inline constexpr size_t kAnimalRecordSize = 34;
// Batches are written into a reused buffer: the tick allocates nothing once warm. At most 65535 records.
void encodeAvatarBatch(Bytes& out, float time, std::span<const AvatarRecord> records);
void encodeAnimalBatch(Bytes& out, float time, std::span<const AnimalRecord> records);
Bytes encodeAnimalDied(const AnimalRecord& animal, uint32_t killer); // 35

// The default record of a new character: everything zero, no location.
std::array<uint8_t, kSaveRecordSize> emptySaveRecord();

} // namespace vendrel::quoravel::peer
