// The image decode path: the header check, then the decoder.

#include "engine/core/TextureLoader.h"
#include "fuzz/FuzzSupport.h"

using namespace vendrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInputFile("image.png", {data, size});
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = core::TextureLoader::loadImageData(path, width, height, channels);
    if (pixels != nullptr) {
        // Every promised texel must be there (ASan reports a short buffer).
        volatile unsigned char last = pixels[size_t(width) * size_t(height) * 4 - 1];
        (void)last;
    }
    core::TextureLoader::freeImageData(pixels);
    return 0;
}
