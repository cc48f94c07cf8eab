#pragma once

#include "game/profiles/JsonFieldIo.h"
#include "game/profiles/WeaponProfile.h"

#include <string>

// JSON form of a weapon profile. Reading overlays the document onto the record; nothing logs or throws.
namespace vendrel::quoravel::profiles {

// Overlays `text` onto `profile`. False, with `profile` unchanged, when the text is not a JSON object;
// true otherwise, even when nothing was taken.
bool parseWeaponProfile(const std::string& text, WeaponProfile& profile);

// Pretty-printed JSON, members in the order of the format, without a final line feed.
std::string serializeWeaponProfile(const WeaponProfile& profile);

namespace json_io {
// The "drawGlow" object: one anchor object per anchor key.
OrderedJson writeBowDrawGlow(const BowDrawGlowProfile& glow);
// One anchor object: "enabled", "localOffset", "particles", "light".
OrderedJson writeBowDrawGlowPoint(const BowDrawGlowPoint& point);
} // namespace json_io

} // namespace vendrel::quoravel::profiles
