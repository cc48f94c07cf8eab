#pragma once

#include "engine/asset/AnimationClip.h"

#include <string>

namespace vendrel::asset {

// Reads an ANIM text file and appends its clips to `library`. False only when the file cannot be
// opened; malformed lines are logged and dropped. Afterwards every clip of the library (earlier ones
// included) has its keys, root-motion keys and events sorted by time.
bool loadAnimFromTextFormat(const std::string& path, AnimationLibrary& library);

} // namespace vendrel::asset
