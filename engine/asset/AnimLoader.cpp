/*
 * Routes a clip file by extension to the glTF importer or the ANIM text reader and returns that
 * loader's result; "walk.GLB" goes to the text reader.
 */
#include "engine/asset/AnimLoader.h"

#include "engine/asset/AnimLoaderGltf.h"
#include "engine/asset/AnimLoaderText.h"

#include <string>

namespace vendrel::asset {

bool AnimLoader::loadANIM(std::string_view path, AnimationLibrary& library)
{
    const std::string file(path);
    if (file.ends_with(".glb") || file.ends_with(".gltf")) {
        return loadAnimFromGltf(file, library);
    }
    return loadAnimFromTextFormat(file, library);
}

} // namespace vendrel::asset
