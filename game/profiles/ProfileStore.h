#pragma once

#include "game/profiles/CharacterAnimationProfile.h"
#include "game/profiles/SkillId.h"
#include "game/profiles/SkillVfxProfile.h"
#include "game/profiles/WeaponProfile.h"

#include <cstdint>
#include <unordered_map>

namespace vendrel::quoravel::profiles {

// The game's live profiles. Player and bow start as the built-in ones; the skill effect profiles are
// filled at world entry, keyed by the 32-bit value of each skill's SkillId.
struct ProfileStore {
    CharacterAnimationProfile player = buildDefaultPlayerAnimationProfile();
    WeaponProfile bow = buildDefaultBowProfile();
    std::unordered_map<uint32_t, combat::SkillVfxProfile> skillVfx;

    // The stored effect profile of the skill, else the built-in untagged-arrow profile (one shared
    // instance). Never fails; the reference stays valid until skillVfx changes.
    const combat::SkillVfxProfile& skillVfxFor(combat::SkillId id) const;
};

} // namespace vendrel::quoravel::profiles
