/*
 * Reads and writes the peer's packed little-endian messages. Decoding works in stages: it checks
 * that the frame holds a header, looks up the type's exact size in clientMessageSize, then applies
 * the per-type float and range rules. The result fills one alternative of the ClientMessage
 * variant, and a save record must also pass checkSaveRecord before it is accepted. Encoders start
 * from a zero-filled buffer with only the type byte set, so the sender id, the sequence and any
 * byte they skip stay zero; they then place fields at fixed offsets with the primitive writers.
 * Text fields are fixed-width and zero-padded, and are read up to their first zero byte.
 */
#include "server/PeerWire.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vendrel::quoravel::peer {

namespace {

// Widths of the fixed text fields, which the offsets below depend on: a chat message is 9 + 1 + 64
// + 256 = 330 bytes.
constexpr size_t kNameField = 64;
constexpr size_t kChatTextField = 256;
constexpr size_t kUsernameField = 32;
constexpr size_t kPasswordField = 64;
constexpr size_t kEmailField = 128;

// Upper bounds a client's save record must keep; breaking any of them makes the record OutOfRange.
constexpr uint32_t kMaxSavedCount = 999999;
constexpr uint64_t kMaxSavedMoney = 999999999999ull;
constexpr float kMaxSavedCoordinate = 100000.0f;
// Highest town index accepted, so towns 0 through 7 pass.
constexpr uint8_t kMaxTown = 7;

// Zero-fills the whole message, so the header ids and any field an encoder does not write go out
// as zero.
Bytes message(uint8_t type, size_t size) {
    Bytes out(size, 0);
    out[0] = type;
    return out;
}

// True only when no value is NaN or infinite; an empty list yields true.
bool finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Three consecutive little-endian floats, x at +0, y at +4 and z at +8, 12 bytes in all.
Vec3f readVec3(const uint8_t* p) {
    return Vec3f{readF32(p), readF32(p + 4), readF32(p + 8)};
}

void writeVec3(uint8_t* p, const Vec3f& v) {
    writeF32(p, v.x);
    writeF32(p + 4, v.y);
    writeF32(p + 8, v.z);
}

} // namespace

// Walks the 564-byte record layout. A u32 at 0 and eleven u32 at 4..47 are capped at 999999, and a
// u64 at 48 at kMaxSavedMoney. Seventy 7-byte items fill 56..545. Then come the location flag at
// 546, the town at 547, the position at 548..559 and the yaw at 560..563. Returns at the first
// failure; location is filled before its own checks, so on failure it may hold unchecked values.
DropReason checkSaveRecord(const uint8_t* r, SavedLocation& location) {
    if (readU32(r) > kMaxSavedCount) {
        return DropReason::OutOfRange;
    }
    for (size_t i = 0; i < 11; ++i) {
        if (readU32(r + 4 + 4 * i) > kMaxSavedCount) {
            return DropReason::OutOfRange;
        }
    }
    if (readU64(r + 48) > kMaxSavedMoney) {
        return DropReason::OutOfRange;
    }
    for (size_t i = 0; i < 70; ++i) {
        const uint8_t* item = r + 56 + 7 * i;
        // An item whose first byte is 0 is not checked further; a first byte of 1 needs its second
        // byte at most 5 and its third at most 4; a first byte above 1 fails.
        if (item[0] > 1 || (item[0] == 1 && (item[1] > 5 || item[2] > 4))) {
            return DropReason::OutOfRange;
        }
    }
    location.hasPosition = r[546];
    location.town = r[547];
    location.position = readVec3(r + 548);
    location.yaw = readF32(r + 560);
    if (location.hasPosition > 1) {
        return DropReason::OutOfRange;
    }
    // Town, position and yaw are validated only when the flag is 1; with flag 0 they are kept as
    // read.
    if (location.hasPosition == 1) {
        if (!finite({location.position.x, location.position.y, location.position.z, location.yaw})) {
            return DropReason::NotFinite;
        }
        if (location.town > kMaxTown || std::fabs(location.position.x) > kMaxSavedCoordinate ||
            std::fabs(location.position.y) > kMaxSavedCoordinate ||
            std::fabs(location.position.z) > kMaxSavedCoordinate) {
            return DropReason::OutOfRange;
        }
    }
    return DropReason::None;
}

// Each size is the 9-byte header plus the payload: ConnectRequest is 9 + 64 name + 8 value = 81,
// and PlayerTransform is 9 + 8 + 4 + 12 + 4 + 1 + 4 + 4 = 46. decodeClientMessage reads fixed
// offsets that are in bounds only because of these sizes; a server-only type gets 0 and is
// refused.
size_t clientMessageSize(uint8_t type) {
    switch (type) {
    case msg::ConnectRequest: return 81;
    case msg::PlayerTransform: return 46;
    case msg::PlayerHit: return 17;
    case msg::AnimalHit: return 17;
    case msg::ArrowVolleyEvent: return 38;
    case msg::ChatMessage: return 330;
    case msg::CampfireFuelAdded: return 13;
    case msg::ResourceNodeHarvested: return 14;
    case msg::TravelRequest: return 10;
    case msg::DropPickUp: return 13;
    case msg::RegisterRequest: return 233;
    case msg::LoginRequest: return 105;
    case msg::ServerListRequest: return 9;
    case msg::DuelChallenge: return 13;
    case msg::DuelAnswer: return 14;
    case msg::TradeRequest: return 13;
    case msg::TradeAnswer: return 14;
    case msg::TradeOfferUpdate: return 18;
    case msg::TradeReady: return 13;
    case msg::TradeConfirm: return 13;
    case msg::TradeCancel: return 13;
    case msg::CashShopCatalogRequest: return 9;
    case msg::CashShopPurchase: return 13;
    case msg::CashShopTopUp: return 13;
    case msg::LevelReport: return 21;
    case msg::CharacterSaveStateReport: return 573;
    default: return 0;
    }
}

bool isLoginRequestType(uint8_t type) {
    return type == msg::RegisterRequest || type == msg::LoginRequest || type == msg::ServerListRequest;
}

// Count marks the end of the enum and is not a reason; it and any value outside the enum fall
// through to "unknown".
std::string_view dropReasonName(DropReason reason) {
    switch (reason) {
    case DropReason::None: return "none";
    case DropReason::ShorterThanHeader: return "shorter than a header";
    case DropReason::NotAClientMessage: return "not a client message";
    case DropReason::WrongSize: return "wrong size";
    case DropReason::NotFinite: return "a value that is not a number";
    case DropReason::OutOfRange: return "a value out of range";
    case DropReason::Count: break;
    }
    return "unknown";
}

uint32_t readU32(const uint8_t* p) {
    // Assembles the bytes lowest first, so 01 00 00 00 reads as 1 whatever the host's byte order.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t readU64(const uint8_t* p) {
    // The low word comes first: the u32 at p gives bits 0..31 and the one at p + 4 gives bits
    // 32..63.
    return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32;
}

float readF32(const uint8_t* p) {
    const uint32_t bits = readU32(p);
    float value;
    // memcpy reinterprets the bits without breaking aliasing rules, so NaN and infinity arrive
    // unchanged for the decoder's finiteness checks.
    std::memcpy(&value, &bits, 4);
    return value;
}

void writeU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void writeU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}

void writeU64(uint8_t* p, uint64_t v) {
    writeU32(p, uint32_t(v));
    writeU32(p + 4, uint32_t(v >> 32));
}

void writeF32(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    writeU32(p, bits);
}

void writeText(uint8_t* p, size_t field, std::string_view text) {
    // A zero-width field gets nothing written, not even a terminator.
    if (field == 0) {
        return;
    }
    size_t n = text.size();
    // At most field - 1 bytes are copied, so at least one zero byte always follows the text.
    if (n >= field) {
        n = field - 1;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut never splits a character.
        // With field 64 and a two-byte character at 62..63, n starts at 63; text[63] is a
        // continuation byte, so n drops to 62 and the whole character is left out.
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) {
            --n;
        }
    }
    std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, field - n);
}

std::string readText(const uint8_t* p, size_t field) {
    const void* zero = std::memchr(p, 0, field);
    // Without a zero byte the whole field becomes the string, so a client filling all 64 name
    // bytes yields a 64-byte name; bytes after the first zero are ignored.
    const size_t n = zero ? size_t(static_cast<const uint8_t*>(zero) - p) : field;
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::string escapeForLog(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Only a lower bound: each escaped byte adds three extra characters.
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = uint8_t(c);
        // Bytes at or above 0x80 pass through unchanged, so UTF-8 names stay readable; a newline,
        // for example, becomes \x0a.
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// Checks run in a fixed order: the length against the header (so m[0] can be read), then a known
// client type, then its exact size, then field decoding. Every later offset is in bounds only
// because the exact-size check passed.
DropReason decodeClientMessage(std::span<const uint8_t> bytes, ClientMessage& out) {
    if (bytes.size() < kHeaderSize) {
        return DropReason::ShorterThanHeader;
    }
    const uint8_t* m = bytes.data();
    const size_t expected = clientMessageSize(m[0]);
    if (expected == 0) {
        return DropReason::NotAClientMessage;
    }
    if (bytes.size() != expected) {
        return DropReason::WrongSize;
    }
    // The header is taken for every type before any payload check runs.
    out.header = Header{m[0], readU32(m + 1), readU32(m + 5)};
    switch (m[0]) {
    case msg::ConnectRequest:
        out.payload = ConnectRequest{readText(m + 9, kNameField), readU64(m + 73)};
        break;
    case msg::PlayerTransform: {
        PlayerTransform t;
        t.connectionValue = readU64(m + 9);
        t.clock = readF32(m + 17);
        t.position = readVec3(m + 21);
        t.yaw = readF32(m + 33);
        t.animationState = m[37];
        t.health = readF32(m + 38);
        t.maxHealth = readF32(m + 42);
        if (!finite({t.clock, t.position.x, t.position.y, t.position.z, t.yaw, t.health, t.maxHealth})) {
            return DropReason::NotFinite;
        }
        // Animation states 0 through 6 are accepted.
        if (t.animationState > 6) {
            return DropReason::OutOfRange;
        }
        out.payload = t;
        break;
    }
    case msg::PlayerHit:
    case msg::AnimalHit: {
        TargetDamage hit{readU32(m + 9), readF32(m + 13)};
        if (!std::isfinite(hit.damage)) {
            return DropReason::NotFinite;
        }
        out.payload = hit;
        break;
    }
    case msg::ArrowVolleyEvent: {
        ArrowVolley v{readVec3(m + 9), readVec3(m + 21), m[33], readU32(m + 34)};
        if (!finite({v.origin.x, v.origin.y, v.origin.z, v.velocity.x, v.velocity.y, v.velocity.z})) {
            return DropReason::NotFinite;
        }
        // Target kinds 0 through 2 are accepted.
        if (v.targetKind > 2) {
            return DropReason::OutOfRange;
        }
        out.payload = v;
        break;
    }
    case msg::ChatMessage:
        // Chat text is not checked here; the relay in PeerWorld replaces the sender field with the
        // player's own name.
        out.payload = Chat{m[9], readText(m + 10, kNameField), readText(m + 74, kChatTextField)};
        break;
    case msg::CampfireFuelAdded: {
        CampfireFuel f{readF32(m + 9)};
        if (!std::isfinite(f.fuel)) {
            return DropReason::NotFinite;
        }
        out.payload = f;
        break;
    }
    case msg::ResourceNodeHarvested:
        // Node kinds 0 through 2 are accepted.
        if (m[9] > 2) {
            return DropReason::OutOfRange;
        }
        out.payload = Harvest{m[9], readU32(m + 10)};
        break;
    case msg::TravelRequest:
        if (m[9] > kMaxTown) {
            return DropReason::OutOfRange;
        }
        out.payload = Travel{m[9]};
        break;
    case msg::LevelReport:
        out.payload = LevelReport{readU32(m + 9), readU64(m + 13)};
        break;
    case msg::RegisterRequest:
        out.payload = RegisterRequest{readText(m + 9, kUsernameField), readText(m + 41, kPasswordField),
                                      readText(m + 105, kEmailField)};
        break;
    case msg::LoginRequest:
        out.payload = LoginRequest{readText(m + 9, kUsernameField), readText(m + 41, kPasswordField)};
        break;
    case msg::ServerListRequest:
    case msg::CashShopCatalogRequest:
        out.payload = HeaderOnly{};
        break;
    case msg::DuelAnswer:
    case msg::TradeAnswer:
        out.payload = IdAnswer{readU32(m + 9), m[13]};
        break;
    case msg::TradeOfferUpdate:
        out.payload = TradeOffer{readU32(m + 9), m[13], readU32(m + 14)};
        break;
    case msg::CharacterSaveStateReport: {
        SaveStateReport report;
        // The record is copied before it is checked. On failure the whole report is discarded with
        // the check's reason, which can be NotFinite for a non-finite location.
        std::memcpy(report.record.data(), m + 9, kSaveRecordSize);
        const DropReason reason = checkSaveRecord(m + 9, report.location);
        if (reason != DropReason::None) {
            return reason;
        }
        out.payload = report;
        break;
    }
    default: // the 13-byte messages holding one u32
        out.payload = IdMessage{readU32(m + 9)};
        break;
    }
    return DropReason::None;
}

Bytes encodeConnectResponse(uint32_t entityId, uint64_t connectionValue) {
    // Entity id at 9 and connection value at 13, 21 bytes in all.
    Bytes out = message(msg::ConnectResponse, 21);
    writeU32(&out[9], entityId);
    writeU64(&out[13], connectionValue);
    return out;
}

Bytes encodePlayerName(uint32_t entityId, std::string_view name) {
    Bytes out = message(msg::PlayerName, 77);
    writeU32(&out[9], entityId);
    writeText(&out[13], kNameField, name);
    return out;
}

Bytes encodePlayerHit(uint32_t target, float damage) {
    Bytes out = message(msg::PlayerHit, 17);
    writeU32(&out[9], target);
    writeF32(&out[13], damage);
    return out;
}

Bytes encodeArrowVolley(const ArrowVolley& volley) {
    Bytes out = message(msg::ArrowVolleyEvent, 38);
    writeVec3(&out[9], volley.origin);
    writeVec3(&out[21], volley.velocity);
    out[33] = volley.targetKind;
    writeU32(&out[34], volley.targetId);
    return out;
}

Bytes encodeChat(uint8_t channel, std::string_view sender, std::string_view text) {
    Bytes out = message(msg::ChatMessage, 330);
    out[9] = channel;
    writeText(&out[10], kNameField, sender);
    writeText(&out[74], kChatTextField, text);
    return out;
}

Bytes encodeCampfireSync(float fuel) {
    Bytes out = message(msg::CampfireSync, 13);
    writeF32(&out[9], fuel);
    return out;
}

Bytes encodeHarvest(uint8_t nodeKind, uint32_t node) {
    Bytes out = message(msg::ResourceNodeHarvested, 14);
    out[9] = nodeKind;
    writeU32(&out[10], node);
    return out;
}

Bytes encodeDropPickUp(uint32_t dropId) {
    return encodeIdMessage(msg::DropPickUp, dropId);
}

Bytes encodeRegisterResponse(bool ok, uint64_t value, uint8_t code) {
    Bytes out = message(msg::RegisterResponse, 19);
    out[9] = ok ? 1 : 0;
    writeU64(&out[10], value);
    out[18] = code;
    return out;
}

Bytes encodeLoginResponse(bool ok, uint64_t loginValue, uint64_t sessionValue, uint8_t code,
                          const SavedLocation& location) {
    // Offsets: ok flag 9, the two u64 values at 10 and 18, code 26, town 27, position flag 28,
    // position 29..40, yaw 41..44, 45 bytes in all.
    Bytes out = message(msg::LoginResponse, 45);
    out[9] = ok ? 1 : 0;
    writeU64(&out[10], loginValue);
    writeU64(&out[18], sessionValue);
    out[26] = code;
    out[27] = location.town;
    out[28] = location.hasPosition;
    writeVec3(&out[29], location.position);
    writeF32(&out[41], location.yaw);
    return out;
}

Bytes encodeServerList(std::span<const ServerEntry> servers) {
    // Always 9 + 1 + 8 × 69 = 562 bytes whatever the count. Each entry is a u32 id, a 64-byte name
    // and an online byte, and slots past the count stay zero.
    Bytes out = message(msg::ServerListResponse, 9 + 1 + kServerListEntries * 69);
    const size_t count = std::min(servers.size(), kServerListEntries);
    // Fits in a byte because count is at most kServerListEntries.
    out[9] = uint8_t(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* entry = &out[10 + 69 * i];
        writeU32(entry, servers[i].id);
        writeText(entry + 4, kNameField, servers[i].name);
        entry[68] = servers[i].online ? 1 : 0;
    }
    return out;
}

Bytes encodeIdMessage(uint8_t type, uint32_t id) {
    Bytes out = message(type, 13);
    writeU32(&out[9], id);
    return out;
}

Bytes encodeDuelAnswerResult(bool accepted) {
    Bytes out = message(msg::DuelAnswerResult, 10);
    out[9] = accepted ? 1 : 0;
    return out;
}

Bytes encodeDuelStarted(uint32_t duelId, uint32_t first, uint32_t second) {
    Bytes out = message(msg::DuelStarted, 21);
    writeU32(&out[9], duelId);
    writeU32(&out[13], first);
    writeU32(&out[17], second);
    return out;
}

Bytes encodeDuelEnded(uint32_t duelId, uint32_t winner) {
    Bytes out = message(msg::DuelEnded, 18);
    writeU32(&out[9], duelId);
    writeU32(&out[14], winner);
    return out;
}

Bytes encodeTradeAnswerResult(uint32_t tradeId, uint32_t partner, bool accepted) {
    Bytes out = message(msg::TradeAnswerResult, 18);
    writeU32(&out[9], tradeId);
    writeU32(&out[13], partner);
    out[17] = accepted ? 1 : 0;
    return out;
}

Bytes encodeTradePartnerOffer(uint32_t tradeId, uint8_t kind, uint32_t value) {
    Bytes out = message(msg::TradePartnerOffer, 18);
    writeU32(&out[9], tradeId);
    out[13] = kind;
    writeU32(&out[14], value);
    return out;
}

Bytes encodeTradeCancelled(uint32_t tradeId, uint8_t reason) {
    Bytes out = message(msg::TradeCancelled, 14);
    writeU32(&out[9], tradeId);
    out[13] = reason;
    return out;
}

Bytes encodeCashShopCatalog(uint64_t balance, std::span<const Listing> listings) {
    // Always 21 + 32 × 86 = 2773 bytes: the balance at 9, the listing count at 17, then fixed
    // 86-byte listings; a span longer than 32 is cut to its first 32.
    Bytes out = message(msg::CashShopCatalog, 21 + kCatalogueListings * 86);
    const size_t count = std::min(listings.size(), kCatalogueListings);
    writeU64(&out[9], balance);
    writeU32(&out[17], uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        const Listing& l = listings[i];
        uint8_t* r = &out[21 + 86 * i];
        writeU32(r, l.listingId);
        r[4] = l.category;
        // The signed rarity goes out as its two's-complement bits, so -1 is sent as ffffffff.
        writeU32(r + 5, uint32_t(l.rarity));
        writeU64(r + 9, l.priceDiamonds);
        writeU16(r + 18, l.durationDays);
        writeU16(r + 20, l.guaranteeRolls);
        writeText(r + 22, kNameField, l.name);
    }
    return out;
}

Bytes encodeCashShopPurchaseResult(uint8_t result, uint64_t balance, uint8_t resultKind, std::string_view itemName) {
    Bytes out = message(msg::CashShopPurchaseResult, 99);
    out[9] = result;
    writeU64(&out[14], balance);
    out[34] = resultKind;
    writeText(&out[35], kNameField, itemName);
    return out;
}

Bytes encodeCashShopBalance(uint64_t balance) {
    Bytes out = message(msg::CashShopBalance, 17);
    writeU64(&out[9], balance);
    return out;
}

Bytes encodeLevelSync(uint32_t level, uint64_t experience) {
    Bytes out = message(msg::LevelSync, 21);
    writeU32(&out[9], level);
    writeU64(&out[13], experience);
    return out;
}

Bytes encodeEnvironmentSync(float timeOfDay, float weather, float lightning) {
    Bytes out = message(msg::EnvironmentSync, 21);
    writeF32(&out[9], timeOfDay);
    writeF32(&out[13], weather);
    writeF32(&out[17], lightning);
    return out;
}

Bytes encodeSessionKicked() {
    // Only the 9-byte header, with the type set and the ids zero.
    return message(msg::SessionKicked, kHeaderSize);
}

Bytes encodeSaveStateSync(std::span<const uint8_t, kSaveRecordSize> record) {
    Bytes out = message(msg::CharacterSaveStateSync, 9 + kSaveRecordSize);
    std::memcpy(&out[9], record.data(), kSaveRecordSize);
    return out;
}

void encodeAvatarBatch(Bytes& out, float time, std::span<const AvatarRecord> records) {
    // The count goes out as a u16, so more than 65535 records are cut to the first 65535.
    const size_t count = std::min<size_t>(records.size(), 65535);
    // assign zero-fills and reuses the buffer's capacity. The 15-byte head is the header, a float
    // time and the u16 count. Each 29-byte avatar record holds the id, position, yaw, animation
    // byte, health and max health.
    out.assign(15 + count * kAvatarRecordSize, 0);
    out[0] = msg::AvatarSnapshotBatch;
    writeF32(&out[9], time);
    writeU16(&out[13], uint16_t(count));
    for (size_t k = 0; k < count; ++k) {
        const AvatarRecord& a = records[k];
        uint8_t* r = &out[15 + kAvatarRecordSize * k];
        writeU32(r, a.id);
        writeVec3(r + 4, a.position);
        writeF32(r + 16, a.yaw);
        r[20] = a.animationState;
        writeF32(r + 21, a.health);
        writeF32(r + 25, a.maxHealth);
    }
}

void encodeAnimalBatch(Bytes& out, float time, std::span<const AnimalRecord> records) {
    const size_t count = std::min<size_t>(records.size(), 65535);
    // Same head as the avatar batch. Each 34-byte animal record holds the id, species, position,
    // yaw, health, max health, tier and loot seed.
    out.assign(15 + count * kAnimalRecordSize, 0);
    out[0] = msg::AnimalSnapshotBatch;
    writeF32(&out[9], time);
    writeU16(&out[13], uint16_t(count));
    for (size_t k = 0; k < count; ++k) {
        const AnimalRecord& a = records[k];
        uint8_t* r = &out[15 + kAnimalRecordSize * k];
        writeU32(r, a.id);
        r[4] = a.species;
        writeF32(r + 5, a.position.x);
        writeF32(r + 9, a.position.y);
        writeF32(r + 13, a.position.z);
        writeF32(r + 17, a.yaw);
        writeF32(r + 21, a.health);
        writeF32(r + 25, a.maxHealth);
        r[29] = a.tier;
        writeU32(r + 30, a.lootSeed);
    }
}

Bytes encodeAnimalDied(const AnimalRecord& animal, uint32_t killer) {
    // Carries the animal's id, species, position, tier and loot seed, plus the killer id at 26; 35
    // bytes in all.
    Bytes out = message(msg::AnimalDied, 35);
    writeU32(&out[9], animal.id);
    out[13] = animal.species;
    writeVec3(&out[14], animal.position);
    writeU32(&out[26], killer);
    out[30] = animal.tier;
    writeU32(&out[31], animal.lootSeed);
    return out;
}

// Value-initialized, so every byte is zero, including the location flag at 546, which therefore
// means no saved position.
std::array<uint8_t, kSaveRecordSize> emptySaveRecord() {
    return {};
}

} // namespace vendrel::quoravel::peer
