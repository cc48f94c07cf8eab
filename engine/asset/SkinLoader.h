#pragma once

#include "engine/asset/SkinData.h"

#include <string_view>

namespace vendrel::asset {

class SkinLoader {
public:
    // Paths ending in ".glb" or ".gltf" (case-sensitive) are imported from glTF, every other path is
    // read as SKIN text (an OBJ body with "j" joint and "vw" weight lines). Appends to `out`; pass an
    // empty SkinData. False, with one ERROR line, when nothing usable was loaded.
    static bool loadSKIN(std::string_view path, SkinData& out);

    // Moves every root joint and every mesh vertex by `dy` along y. Build skeletons afterwards.
    static void applyRootYOffset(SkinData& skin, float dy);
};

} // namespace vendrel::asset
