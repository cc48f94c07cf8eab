#pragma once

#include <array>
#include <cstddef>
#include <string>

// Which clip a character plays in each of its animation states, how fast, and how long it cross-fades
// into it. The player controller picks the state; this record only holds the values.
namespace vendrel::quoravel::profiles {

inline constexpr std::size_t kCharacterStateCount = 8;
// JSON member names of the states; a state's index in `CharacterAnimationProfile::states` is its row here.
inline constexpr std::array<const char*, kCharacterStateCount> kCharacterStateKeys = {
    "idle", "run", "jump", "swim", "collect", "hit", "meditate", "skill_cast"};

struct CharacterAnimationState {
    std::string clip;            // clip name in the character's animation library
    float playbackRate = 1.0f;   // playback speed factor
    float blendSeconds = 0.15f;  // cross-fade time when the clip starts

    bool operator==(const CharacterAnimationState&) const = default;
};

struct CharacterAnimationProfile {
    std::string characterId; // UTF-8; names the profile's folder
    std::array<CharacterAnimationState, kCharacterStateCount> states{}; // by state key

    bool operator==(const CharacterAnimationProfile&) const = default;
};

// The built-in "player_default": the player's clips, every rate 1 and every blend 0.15 s.
CharacterAnimationProfile buildDefaultPlayerAnimationProfile();

} // namespace vendrel::quoravel::profiles
