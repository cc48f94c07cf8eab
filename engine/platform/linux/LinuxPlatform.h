#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/Window.h"

namespace vendrel::platform {

// Installs the quit confirmation as the close-request handler of the loop's window, replacing any
// handler set before: the application's quit texts in a Yes/No box owned by the game window.
void askBeforeClosingWhenTheGameWantsConfirmation(Application& application, Window& window);

// The program: takes over SIGTERM and SIGINT (the first closes the window without asking, a second
// ends the process; TerminationSignals.h), chooses the working directory, then runs the application
// made by vendrel_create_application() until its window closes and ends the process (status 0, or 1
// when no window could be opened or no application was made). Command-line arguments are not read.
[[noreturn]] void runDesktopProgram();

} // namespace vendrel::platform
