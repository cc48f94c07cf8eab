// The glTF and GLB reader under each of its three imports: the static mesh, the skin and the clips.

#include "engine/asset/AnimLoader.h"
#include "engine/asset/SkinLoader.h"
#include "engine/core/MeshLoader.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <filesystem>
#include <system_error>

using namespace vendrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::enterScratchDirectory();
    // Embedded images are cached beside the model: start each input without the last one's.
    std::error_code ignored;
    std::filesystem::remove_all("model", ignored);
    std::filesystem::create_directory("model", ignored);
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    const std::string path = fuzz::writeInputFile(binary ? "model/m.glb" : "model/m.gltf", {data, size});

    core::MeshData mesh;
    core::MeshLoader::loadGLTF(path, mesh);
    asset::SkinData skin;
    asset::SkinLoader::loadSKIN(path, skin);
    asset::AnimationLibrary clips;
    asset::AnimLoader::loadANIM(path, clips);
    return 0;
}
