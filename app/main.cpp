#include "engine/platform/linux/LinuxPlatform.h"

// The program takes no arguments: everything comes from its folder, its settings file and the
// environment.
int main()
{
    vendrel::platform::runDesktopProgram();
}
