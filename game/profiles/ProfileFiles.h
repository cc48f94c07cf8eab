#pragma once

#include "game/profiles/CharacterAnimationProfile.h"
#include "game/profiles/ProfileStore.h"
#include "game/profiles/SkillId.h"
#include "game/profiles/SkillVfxProfile.h"
#include "game/profiles/WeaponProfile.h"

#include <filesystem>
#include <string>
#include <vector>

// Where the profile files lie under an "assets" folder, how the store is overlaid from them and how a
// profile is written back. A missing or broken file leaves the profile as it was; results are plain
// bools the callers may ignore.
namespace vendrel::quoravel::profiles {

struct ProfileFileLocations {
    std::string root; // directory holding the "assets" folder

    // root/assets/characters/<id>/animation_profile.json
    std::filesystem::path characterAnimationPath(const std::string& characterId) const;
    // root/assets/weapons/<id>.json
    std::filesystem::path weaponPath(const std::string& weaponId) const;
    // root/assets/skills/<key up to the first dot>/<rest>.vfx.json, or root/assets/skills/<key>.vfx.json
    // for a key without a dot.
    std::filesystem::path skillVfxPath(const std::string& key) const;
    // Each returns an empty path, silently, when the id or key would leave its folder: it holds
    // a '/', a '\\' or a NUL, or a character id is "." or "..".
};

struct SkillProfileKey {
    combat::SkillId id{};
    std::string key; // the skill's text key, such as "core_actions.normal_shoot"
};

// The working directory, ".".
ProfileFileLocations runtimeProfileFileLocations();
// Every root a saved profile is written to: the runtime root alone.
std::vector<ProfileFileLocations> profileSaveTargets();
bool profileFilesSupportSaving();

// Read the file of the profile's current id (or of `key`) and overlay it. True only when the file was
// read and its text is a JSON object; otherwise the profile is unchanged. A document naming another id
// renames the profile.
bool overlayCharacterAnimationFromFile(const ProfileFileLocations& locations, CharacterAnimationProfile& profile);
bool overlayWeaponFromFile(const ProfileFileLocations& locations, WeaponProfile& profile);
bool overlaySkillVfxFromFile(const ProfileFileLocations& locations, const std::string& key,
                             combat::SkillVfxProfile& profile);

// Overlays the player, the bow, then each listed skill that already has an entry in the store; no entry
// is created and skills without one are never read.
void loadProfilesFromFiles(const ProfileFileLocations& locations, const std::vector<SkillProfileKey>& skills,
                           ProfileStore& store);

// Write the serialised profile plus one line feed to its path, creating missing folders. The file is
// replaced only once the new text is completely written: a failed save returns false and leaves any
// previous file as it was.
bool saveCharacterAnimationProfile(const ProfileFileLocations& locations, const CharacterAnimationProfile& profile);
bool saveWeaponProfile(const ProfileFileLocations& locations, const WeaponProfile& profile);
bool saveSkillVfxProfile(const ProfileFileLocations& locations, const std::string& key,
                         const combat::SkillVfxProfile& profile);

} // namespace vendrel::quoravel::profiles
