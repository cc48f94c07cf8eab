#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vendrel::quoravel::shared {

// The reason byte of the login server's replies. Values other than these two are failures without a
// specific reason.
enum class AuthErrorCode : uint8_t {
    WrongUsernameOrPassword = 1,
    UsernameTaken = 2,
};

// Where the character was saved, as the login reply carries it. On the wire it is 18 packed bytes in this
// field order; in memory the floats stay aligned, since a reference to a packed float member (which any
// std::function or test macro taking const float& makes) is a misaligned access.
inline constexpr size_t kSavedLoginLocationWireSize = 18;

struct SavedLoginLocation {
    uint8_t town = 0;         // a TownId number
    uint8_t hasPosition = 0;  // non-zero when x, y, z and yaw hold a saved spot
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;
};

} // namespace vendrel::quoravel::shared

namespace vendrel::quoravel::auth {

// One game server of the login server's list.
struct AuthServerListing {
    uint32_t id = 0;
    std::string name;
    bool online = false;
};

} // namespace vendrel::quoravel::auth
