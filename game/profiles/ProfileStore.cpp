/*
 * Looks up a skill's effect profile by its id's 32-bit value, falling back to one built-in
 * profile.
 */
#include "game/profiles/ProfileStore.h"

#include "game/profiles/ArrowSkillVfx.h"

namespace vendrel::quoravel::profiles {

const combat::SkillVfxProfile& ProfileStore::skillVfxFor(combat::SkillId id) const
{
    // Built on the first call only, so every lookup miss returns this same instance.
    static const combat::SkillVfxProfile kUntaggedArrowProfile = combat::untaggedArrowProfile();
    const auto entry = skillVfx.find(static_cast<uint32_t>(id));
    return entry != skillVfx.end() ? entry->second : kUntaggedArrowProfile;
}

} // namespace vendrel::quoravel::profiles
