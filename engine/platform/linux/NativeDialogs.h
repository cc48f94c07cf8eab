#pragma once

#include "engine/platform/QuitConfirmation.h"

#include <string>

struct SDL_Window;

namespace vendrel::platform::sdl {

// A modal Yes/No question owned by `parent` (may be null). Enter answers Yes, Escape No.
// Failed when no box can be shown.
MessageBoxAnswer showQuestionBox(SDL_Window* parent, const std::string& title, const std::string& message);

} // namespace vendrel::platform::sdl
