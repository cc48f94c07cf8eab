/*
 * Moves the process into the executable's folder, read from /proc/self/exe, unless the current
 * folder already holds an assets directory.
 */
#include "engine/platform/linux/WorkingDirectory.h"

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrel::platform {

void chooseWorkingDirectory()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // A full buffer may be a truncated path: treat it as unknown.
    const bool pathKnown = length > 0 && static_cast<size_t>(length) < sizeof buffer;

    struct stat status {};
    const bool assetsHere = stat("assets", &status) == 0 && S_ISDIR(status.st_mode);
    if (assetsHere || !pathKnown) {
        return;
    }
    const std::string executable(buffer, static_cast<size_t>(length));
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos) {
        return;
    }
    // A path such as "/game" has its slash at 0 and yields the root folder.
    const std::string folder = slash == 0 ? "/" : executable.substr(0, slash);
    if (chdir(folder.c_str()) != 0) {
        return;
    }
}

} // namespace vendrel::platform
