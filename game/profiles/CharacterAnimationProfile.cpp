/*
 * Builds the built-in player animation profile by giving each state row a clip from the player's
 * library; rates and blends keep the record's defaults.
 */
#include "game/profiles/CharacterAnimationProfile.h"

namespace vendrel::quoravel::profiles {

CharacterAnimationProfile buildDefaultPlayerAnimationProfile()
{
    // Clips of the player's library, in the order of kCharacterStateKeys.
    static constexpr std::array<const char*, kCharacterStateCount> kPlayerClips = {
        "idle", "run", "jump", "swimming", "collect", "hit_reaction", "sitting", "draw_arrow"};

    CharacterAnimationProfile profile;
    profile.characterId = "player_default";
    // Clip names differ from state keys: the meditate row plays "sitting" and skill_cast plays
    // "draw_arrow".
    for (std::size_t index = 0; index < kCharacterStateCount; ++index) {
        profile.states[index].clip = kPlayerClips[index];
    }
    return profile;
}

} // namespace vendrel::quoravel::profiles
