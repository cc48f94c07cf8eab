#pragma once

#include "engine/platform/InputGatherer.h"

#include <SDL2/SDL_keyboard.h>

namespace vendrel::platform::sdl {

// InputState key code of an SDL key (its unshifted, layout-aware symbol): printable ASCII lower-cased,
// Tab 9, both Enters 13, Escape 27, either Shift 244, either Ctrl 245, the arrows 247 to 250;
// -1 for every other key.
int keyCodeFromSdl(SDL_Keycode sym);

// The key event the input gathering takes: code, edit key and whether Shift is held.
KeyEvent translateKey(const SDL_Keysym& keysym);

} // namespace vendrel::platform::sdl
