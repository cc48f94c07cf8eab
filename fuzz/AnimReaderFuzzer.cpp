// The ANIM text reader.

#include "engine/asset/AnimLoader.h"
#include "fuzz/FuzzSupport.h"

using namespace vendrel;

// Each input becomes the file m.anim and is loaded into a fresh library; the load's outcome is not
// checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInputFile("m.anim", {data, size});
    asset::AnimationLibrary clips;
    asset::AnimLoader::loadANIM(path, clips);
    return 0;
}
