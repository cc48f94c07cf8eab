// The OBJ reader with its material library: the input up to its first NUL byte is the OBJ, the rest
// the MTL file "m.mtl" beside it (read through a "mtllib m.mtl" line and on its own).

#include "engine/core/MeshLoader.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>

using namespace vendrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* end = data + size;
    const uint8_t* split = std::find(data, end, uint8_t(0));
    const std::string obj = fuzz::writeInputFile("m.obj", {data, split});
    const std::string mtl = fuzz::writeInputFile("m.mtl", {split == end ? end : split + 1, end});

    core::MeshData mesh;
    core::MeshLoader::loadOBJ(obj, mesh);
    core::MaterialLibrary materials;
    core::MeshLoader::loadMTL(mtl, materials);
    return 0;
}
