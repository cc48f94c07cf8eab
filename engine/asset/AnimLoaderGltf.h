#pragma once

#include "engine/asset/AnimationClip.h"

#include <string>

namespace vendrel::asset {

// Appends one looping clip per glTF animation. Rotation channels of numbered nodes become joint
// tracks (quaternions converted to Euler triples, each key unwrapped next to the one before it);
// translation channels of root joints become root motion (y relative to the node's rest y). Joints
// are numbered by the first skin's joint list, or by node index when the file has no skin, matching
// the glTF skin import. False only when the document cannot be loaded.
bool loadAnimFromGltf(const std::string& path, AnimationLibrary& library);

} // namespace vendrel::asset
