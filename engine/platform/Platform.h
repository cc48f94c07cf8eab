#pragma once

#include "engine/platform/Window.h"

#include <string>
#include <string_view>

namespace vendrel::platform {

// Shows `text` (UTF-8) in a modal error box captioned "Quoravel" and returns when it is closed. The
// text also goes to standard error, so it is seen without a display. Ending the process is the
// caller's business.
void showFatalErrorDialog(const std::string& text);

// A new native window, or null (with an ERROR line) when the window system cannot make one.
Window* createWindow(std::string_view title, unsigned width, unsigned height);
// Deletes a window made by createWindow; null is ignored.
void destroyWindow(Window* window);

} // namespace vendrel::platform
