#include "game/profiles/ProfileFiles.h"

#include "engine/core/AtomicFileWrite.h"
#include "game/profiles/CharacterAnimationProfileJson.h"
#include "game/profiles/SkillVfxProfileJson.h"
#include "game/profiles/WeaponProfileJson.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace vendrel::quoravel::profiles {

namespace fs = std::filesystem;

namespace {

// Profiles are a few kilobytes; anything far larger is not a profile and is not read into memory.
constexpr std::uintmax_t kMaxProfileFileBytes = 4u * 1024u * 1024u;

// Ids come from profile files, so they must not climb out of, or jump past, the folder they name a
// file or folder in.
bool isSafePathText(const std::string& text)
{
    return text.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

fs::path assetsFolder(const std::string& root, const char* kind)
{
    return fs::path(root) / "assets" / kind;
}

bool readTextFile(const fs::path& path, std::string& text)
{
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error)) {
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        return false;
    }
    if (size > kMaxProfileFileBytes) {
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        return false;
    }
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return false;
    }
    text = std::move(content);
    return true;
}

// Replaces the file through a flushed temporary file, so a failed write never leaves a truncated profile.
// Quiet: the caller turns the result into its own message.
bool writeTextFile(const fs::path& path, const std::string& text)
{
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    fs::create_directories(path.parent_path(), error); // a failure shows up as the write failing below
    // A file we could not open for writing stays as it is, even though its folder would allow a rename.
    if (fs::exists(path, error) && ::access(path.c_str(), W_OK) != 0) {
        return false;
    }
    return core::writeFileAtomicallySilently(path.string(), text + '\n');
}

template <typename Profile, typename Parse>
bool overlayFromFile(const fs::path& path, Profile& profile, Parse parse)
{
    std::string text;
    if (!readTextFile(path, text)) {
        return false;
    }
    return parse(text, profile);
}

} // namespace

fs::path ProfileFileLocations::characterAnimationPath(const std::string& characterId) const
{
    if (!isSafePathText(characterId) || characterId == "." || characterId == "..") {
        return {}; // would leave its folder: read and written as a missing file
    }
    return assetsFolder(root, "characters") / characterId / "animation_profile.json";
}

fs::path ProfileFileLocations::weaponPath(const std::string& weaponId) const
{
    if (!isSafePathText(weaponId)) {
        return {}; // would leave its folder: read and written as a missing file
    }
    return assetsFolder(root, "weapons") / (weaponId + ".json");
}

fs::path ProfileFileLocations::skillVfxPath(const std::string& key) const
{
    if (!isSafePathText(key)) {
        return {}; // would leave its folder: read and written as a missing file
    }
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos) {
        return assetsFolder(root, "skills") / (key + ".vfx.json");
    }
    // Only the first dot splits: the rest of the key, further dots included, names the file.
    return assetsFolder(root, "skills") / key.substr(0, dot) / (key.substr(dot + 1) + ".vfx.json");
}

ProfileFileLocations runtimeProfileFileLocations()
{
    return ProfileFileLocations{"."};
}

std::vector<ProfileFileLocations> profileSaveTargets()
{
    return {runtimeProfileFileLocations()};
}

bool profileFilesSupportSaving()
{
    return true;
}

bool overlayCharacterAnimationFromFile(const ProfileFileLocations& locations, CharacterAnimationProfile& profile)
{
    return overlayFromFile(locations.characterAnimationPath(profile.characterId), profile,
                           parseCharacterAnimationProfile);
}

bool overlayWeaponFromFile(const ProfileFileLocations& locations, WeaponProfile& profile)
{
    return overlayFromFile(locations.weaponPath(profile.weaponId), profile, parseWeaponProfile);
}

bool overlaySkillVfxFromFile(const ProfileFileLocations& locations, const std::string& key,
                             combat::SkillVfxProfile& profile)
{
    return overlayFromFile(locations.skillVfxPath(key), profile, parseSkillVfxProfile);
}

void loadProfilesFromFiles(const ProfileFileLocations& locations, const std::vector<SkillProfileKey>& skills,
                           ProfileStore& store)
{
    overlayCharacterAnimationFromFile(locations, store.player);
    overlayWeaponFromFile(locations, store.bow);
    for (const SkillProfileKey& skill : skills) {
        const auto entry = store.skillVfx.find(static_cast<uint32_t>(skill.id));
        if (entry != store.skillVfx.end()) {
            overlaySkillVfxFromFile(locations, skill.key, entry->second);
        }
    }
}

bool saveCharacterAnimationProfile(const ProfileFileLocations& locations, const CharacterAnimationProfile& profile)
{
    return writeTextFile(locations.characterAnimationPath(profile.characterId),
                         serializeCharacterAnimationProfile(profile));
}

bool saveWeaponProfile(const ProfileFileLocations& locations, const WeaponProfile& profile)
{
    return writeTextFile(locations.weaponPath(profile.weaponId), serializeWeaponProfile(profile));
}

bool saveSkillVfxProfile(const ProfileFileLocations& locations, const std::string& key,
                         const combat::SkillVfxProfile& profile)
{
    return writeTextFile(locations.skillVfxPath(key), serializeSkillVfxProfile(profile));
}

} // namespace vendrel::quoravel::profiles
