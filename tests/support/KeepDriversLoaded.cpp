// The Vulkan loader unloads the driver and the validation layer with the instance. Blocks that only
// their data still pointed to would then look leaked at exit, with "<unknown module>" stacks that no
// suppression by library name can match. Pinned for the life of the test process, they stay mapped.

#include <dlfcn.h>

#include <initializer_list>

namespace {

struct KeepDriversLoaded {
    KeepDriversLoaded()
    {
        for (const char* library : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"}) {
            dlopen(library, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        }
    }
};

const KeepDriversLoaded keepDriversLoaded;

} // namespace
