#pragma once

#include "game/i18n/I18n.h"
#include "game/profiles/SkillId.h"
#include "game/profiles/SkillVfxProfile.h"

#include <cstdint>
#include <string>

namespace vendrel::quoravel::combat {

// One skill's static description. Only id, key and defaultVfx are read by the game; the other fields
// are kept as plain data.
struct SkillDefinition {
    SkillId id{}; // skillIdFromKey(key); the registry trusts it
    std::string key; // e.g. "core_actions.jump"; also names the skill's effect profile file
    // Display name; one past the last string key looks up the empty text: no display name.
    uint32_t nameKey = static_cast<uint32_t>(i18n::kStringKeyCount);
    float cooldownSeconds = 0.0f;
    float reservedValue = 0.0f;
    float rangeMeters = 0.0f;
    int32_t category = 4;
    const char* castClip = "";     // animation clip name; static text
    const char* reservedClip = ""; // static text
    // Built-in effect profile: where the profile store starts at world entry and what a revert restores.
    SkillVfxProfile defaultVfx;
};

} // namespace vendrel::quoravel::combat
