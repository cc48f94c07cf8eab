#pragma once

#include "game/profiles/SkillId.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace vendrel::quoravel::combat {

// 32-bit id of a weapon under the same key hash as skills; 0 names no weapon.
enum class WeaponId : uint32_t {};

constexpr WeaponId weaponIdFromKey(std::string_view key)
{
    return WeaponId{idValueFromKey(key)};
}

struct WeaponDefinition {
    WeaponId id{};
    uint32_t nameKey = 0; // string key of the display name
    std::array<uint8_t, 8> reserved{};
    float scale = 1.0f;              // uniform scale of the model
    const char* modelPath = nullptr; // glb model; static text
};
static_assert(sizeof(WeaponDefinition) == 32, "weapon records are 32 bytes");

// Weapon records by id. Lookups of unknown ids return null.
class WeaponRegistry {
public:
    // Stores a copy. False (no log line, registry unchanged) when the id is 0 or already registered.
    bool registerWeapon(const WeaponDefinition& definition);
    const WeaponDefinition* find(WeaponId id) const;
    std::size_t registeredWeaponCount() const;
    void clearAllForTesting();

private:
    std::unordered_map<uint32_t, WeaponDefinition> weapons;
};

} // namespace vendrel::quoravel::combat
