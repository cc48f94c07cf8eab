#pragma once

#include <cstdint>
#include <string_view>

namespace vendrel::quoravel::combat {

// 32-bit id of a skill, distinct from other id types; 0 names no skill.
enum class SkillId : uint32_t {};

// 32-bit FNV-1a of the key's bytes (no terminator).
constexpr uint32_t fnv1a32(std::string_view bytes)
{
    uint32_t hash = 0x811C9DC5u;
    for (const char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

// The id of a text key: its FNV-1a hash, with 0 moved to 1 so that 0 keeps meaning "none".
constexpr uint32_t idValueFromKey(std::string_view key)
{
    const uint32_t hash = fnv1a32(key);
    return hash == 0 ? 1u : hash;
}

constexpr SkillId skillIdFromKey(std::string_view key)
{
    return SkillId{idValueFromKey(key)};
}

} // namespace vendrel::quoravel::combat
