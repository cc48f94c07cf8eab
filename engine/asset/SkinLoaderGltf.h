#pragma once

#include "engine/asset/SkinData.h"
#include "engine/core/GltfDocument.h"

#include <filesystem>
#include <string>

namespace vendrel::asset {

// Imports the first skin of a glTF file: its joints (bind pose from the joint nodes' translation and
// rotation), the meshes of the nodes bound to it and their four joint influences per vertex. Appends
// to `out`. False when the document cannot be loaded or has no skin.
bool loadSkinFromGltf(const std::string& path, SkinData& out);

// One SkinJoint per joint of `skin`, in its order; parents outside the joint list make roots.
void appendJointsFromGltfSkin(const core::GltfDocument& document, const core::GltfSkin& skin, SkinData& out);

// The image file of texture `texture` (an index, -1 for none) for skinned models: a uri joined to
// `dir`; an embedded image becomes "<stem of gltfPath>_img<N>.png" in `dir`, written from the
// document's bytes only when no such file exists yet. "" when there is no image.
std::string resolveGltfTextureImagePath(const core::GltfDocument& document, const std::string& gltfPath,
                                        const std::filesystem::path& dir, int32_t texture);

} // namespace vendrel::asset
