/*
 * Builds animation libraries for skinned characters by loading each clip file on its own and
 * renaming its first clip. It also loads the player's skin together with the kPlayerClips list.
 * characterRigDefaults supplies the defaults shared by character spawns.
 */
#include "game/spawn/CharacterClips.h"

#include "engine/asset/AnimLoader.h"
#include "engine/asset/SkinLoader.h"
#include "engine/core/Logger.h"
#include "engine/renderer/UniformData.h"

#include <utility>

namespace vendrel::quoravel {

systems::RigSpawnDefaults characterRigDefaults(const GameContext& context)
{
    return {context.whiteTexture, context.flatNormalTexture, context.defaultRoughnessTexture,
            sizeof(renderer::UniformData)};
}

namespace detail {

namespace {

using core::Logger;
using core::LogLevel;

} // namespace

bool appendRenamedClip(const std::string& clipPath, const std::string& clipName, asset::AnimationLibrary& library,
                       bool dropRootMotion, core::Vec3 rootRotationOffset, bool loop)
{
    // The file is loaded into a separate library, so only its first clip reaches the caller's
    // library.
    asset::AnimationLibrary loaded;
    if (!asset::AnimLoader::loadANIM(clipPath, loaded) || loaded.clips.empty()) {
        Logger::log(LogLevel::Error, "Failed to load player animation clip from: " + clipPath);
        return false;
    }
    asset::AnimationClip clip = std::move(loaded.clips.front());
    clip.name = clipName;
    clip.loop = loop;
    if (dropRootMotion) {
        clip.rootMotion.clear();
    }
    // A zero offset skips the track walk. Otherwise only the tracks of joint 0 change, with each
    // key's Euler angles shifted by the offset.
    if (rootRotationOffset.x != 0.0f || rootRotationOffset.y != 0.0f || rootRotationOffset.z != 0.0f) {
        for (asset::JointTrack& track : clip.tracks) {
            if (track.joint != 0) {
                continue;
            }
            for (asset::RotationKey& key : track.keys) {
                key.euler.x += rootRotationOffset.x;
                key.euler.y += rootRotationOffset.y;
                key.euler.z += rootRotationOffset.z;
            }
        }
    }
    library.clips.push_back(std::move(clip));
    return true;
}

bool loadPlayerSkinAndClips(asset::SkinData& skin, std::shared_ptr<asset::AnimationLibrary>& library)
{
    // When the skin fails to load, the caller's library is left as it was.
    if (!asset::SkinLoader::loadSKIN(kPlayerSkinPath, skin)) {
        Logger::log(LogLevel::Error, std::string("Failed to load player skin: ") + kPlayerSkinPath);
        return false;
    }
    asset::SkinLoader::applyRootYOffset(skin, -1.0f);

    // The caller's library is replaced by a new one, even if it already held clips.
    library = std::make_shared<asset::AnimationLibrary>();
    for (const PlayerClipFile& file : kPlayerClips) {
        // A clip that fails is logged by appendRenamedClip and then skipped. No rotation offset is
        // applied to any of the player's clips.
        appendRenamedClip(file.path, file.name, *library, file.dropRootMotion, {}, file.loop);
    }
    if (library->clips.empty()) {
        Logger::log(LogLevel::Error, "Failed to load any player animation clips");
        return false;
    }
    return true;
}

} // namespace detail
} // namespace vendrel::quoravel
