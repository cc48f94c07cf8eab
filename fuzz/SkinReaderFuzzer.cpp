// The SKIN text reader (an OBJ body with joint and weight lines).

#include "engine/asset/SkinLoader.h"
#include "fuzz/FuzzSupport.h"

using namespace vendrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInputFile("m.skin", {data, size});
    asset::SkinData skin;
    asset::SkinLoader::loadSKIN(path, skin);
    return 0;
}
