// Prints the current directory after the program's working-directory choice.
#include "engine/platform/linux/WorkingDirectory.h"

#include <cstdio>
#include <unistd.h>

int main()
{
    vendrel::platform::chooseWorkingDirectory();
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer)) {
        return 2;
    }
    std::printf("%s", buffer);
    return 0;
}
