#pragma once

#include "game/profiles/CharacterAnimationProfile.h"

#include <string>

// JSON form of a character animation profile. Reading overlays the document onto the record; nothing
// logs or throws.
namespace vendrel::quoravel::profiles {

// Overlays `text` onto `profile`. False, with `profile` unchanged, when the text is not a JSON object;
// true otherwise, even when nothing was taken. Values are not limited: a zero or negative rate is kept.
bool parseCharacterAnimationProfile(const std::string& text, CharacterAnimationProfile& profile);

// Pretty-printed JSON, members in the order of the format, without a final line feed.
std::string serializeCharacterAnimationProfile(const CharacterAnimationProfile& profile);

} // namespace vendrel::quoravel::profiles
