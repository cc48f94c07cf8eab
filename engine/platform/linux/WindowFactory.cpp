/*
 * Builds windows as SDL windows; the caller owns each raw pointer until destroyWindow deletes it.
 */
#include "engine/platform/Platform.h"
#include "engine/platform/linux/SdlWindow.h"

namespace vendrel::platform {

Window* createWindow(std::string_view title, unsigned width, unsigned height)
{
    return sdl::SdlWindow::create(title, width, height).release();
}

void destroyWindow(Window* window)
{
    delete window;
}

} // namespace vendrel::platform
