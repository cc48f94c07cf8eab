#pragma once

// Clip libraries of skinned characters: clips taken from their files under the names the game plays
// them by, and the local player's skin with its eight clips (also used for remote players).

#include "engine/asset/AnimationClip.h"
#include "engine/asset/SkinData.h"
#include "engine/core/Math.h"
#include "engine/systems/SkinnedMeshSpawner.h"
#include "game/render/GameContext.h"

#include <memory>
#include <string>

namespace vendrel::quoravel {

// The player's skin; its own animation is the "run" clip.
inline constexpr const char* kPlayerSkinPath = "assets/models/main-char/main.glb";

// One clip of the player's library: the name the game plays it by and the file it comes from.
struct PlayerClipFile {
    const char* name;
    const char* path;
    bool loop;
    bool dropRootMotion;
};

// "run" is the skin file's own animation; the two one-shot reactions must not move the player.
inline constexpr PlayerClipFile kPlayerClips[] = {
    {"idle", "assets/models/main-char/idle.glb", true, false},
    {"jump", "assets/models/main-char/jump.glb", true, false},
    {"run", kPlayerSkinPath, true, false},
    {"collect", "assets/models/main-char/collect.glb", true, false},
    {"swimming", "assets/models/main-char/swimming.glb", true, false},
    {"sitting", "assets/models/main-char/Sitting.glb", true, false},
    {"draw_arrow", "assets/models/main-char/StandingDrawArrow.glb", false, true},
    {"hit_reaction", "assets/models/main-char/HitReaction.glb", false, true},
};

// What every character spawn of the game passes: the context's fallback textures and the renderer's
// per-entity uniform block size.
systems::RigSpawnDefaults characterRigDefaults(const GameContext& context);

namespace detail {

// Loads `clipPath` (glTF or ANIM text) and appends its first clip to `library` as `clipName` with the
// given loop flag, whatever the file says; the file's other clips are ignored. `dropRootMotion`
// clears the clip's root-motion keys; a non-zero `rootRotationOffset` is added to every rotation key
// of the track of joint 0. False, with one ERROR line, when the file cannot be loaded or holds no clip.
bool appendRenamedClip(const std::string& clipPath, const std::string& clipName, asset::AnimationLibrary& library,
                       bool dropRootMotion = false, core::Vec3 rootRotationOffset = {}, bool loop = true);

// The player's skin, lowered by 1 m, and a new library with those of its eight clips that load. False,
// with an ERROR line, when the skin cannot be loaded or no clip can.
bool loadPlayerSkinAndClips(asset::SkinData& skin, std::shared_ptr<asset::AnimationLibrary>& library);

} // namespace detail
} // namespace vendrel::quoravel
