#pragma once

#include "game/profiles/JsonFieldIo.h"
#include "game/profiles/SkillVfxProfile.h"

#include <string>

// JSON form of a skill effect profile and of the particle and light objects it shares with the bow's
// draw glow. Reading overlays the document onto the record; nothing logs or throws.
namespace vendrel::quoravel::profiles {

// Overlays `text` onto `profile`. False, with `profile` unchanged, when the text is not a JSON object;
// true otherwise, even when nothing was taken.
bool parseSkillVfxProfile(const std::string& text, combat::SkillVfxProfile& profile);

// Pretty-printed JSON, members in the order of the format, without a final line feed.
std::string serializeSkillVfxProfile(const combat::SkillVfxProfile& profile);

namespace json_io {

// Overlays a particle object; changes nothing when `object` is not an object.
void readSkillParticles(const OrderedJson& object, combat::SkillParticleEmission& emission);

OrderedJson writeSkillParticles(const combat::SkillParticleEmission& emission);
OrderedJson writeSkillLight(const combat::SkillPhaseLight& light);

namespace detail {
// The light rule shared by the skill and weapon readers; changes nothing when `object` is not an object.
void readSkillLight(const OrderedJson& object, combat::SkillPhaseLight& light);
} // namespace detail

} // namespace json_io
} // namespace vendrel::quoravel::profiles
