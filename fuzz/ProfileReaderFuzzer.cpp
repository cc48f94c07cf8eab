// The three profile JSON readers (character animation, weapon, skill effects) on the same text, and
// their writers on whatever was read.

#include "fuzz/FuzzSupport.h"
#include "game/profiles/CharacterAnimationProfileJson.h"
#include "game/profiles/SkillVfxProfileJson.h"
#include "game/profiles/WeaponProfileJson.h"

using namespace vendrel::quoravel;
using namespace vendrel::quoravel::profiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CharacterAnimationProfile animation;
    if (parseCharacterAnimationProfile(text, animation)) {
        serializeCharacterAnimationProfile(animation);
    }
    WeaponProfile weapon;
    if (parseWeaponProfile(text, weapon)) {
        serializeWeaponProfile(weapon);
    }
    combat::SkillVfxProfile skill;
    if (parseSkillVfxProfile(text, skill)) {
        serializeSkillVfxProfile(skill);
    }
    return 0;
}
