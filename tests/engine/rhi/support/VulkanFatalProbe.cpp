// Starts the Vulkan device in a process of its own so that tests can watch its fatal exits.
// Argument "null-window": init with no window at all.

#include "engine/rhi/Device.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "null-window") != 0) {
        return 2;
    }
    vendrel::rhi::Device* device = vendrel::rhi::createDevice();
    device->init(nullptr, 320, 240, [] {});
    delete device;
    return 0;
}
