/*
 * Turns SDL key symbols into the engine's key codes and key events, and keeps edit keys separate
 * from the code.
 */
#include "engine/platform/linux/SdlKeyMap.h"

namespace vendrel::platform::sdl {

int keyCodeFromSdl(SDL_Keycode sym)
{
    // Named keys come first because Tab, Enter and Escape have SDL symbols below 32 and would
    // otherwise fall to -1.
    switch (sym) {
    case SDLK_TAB:
        return kKeyTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return kKeyEnter;
    case SDLK_ESCAPE:
        return kKeyEscape;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return kKeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return kKeyCtrl;
    case SDLK_UP:
        return kKeyUp;
    case SDLK_DOWN:
        return kKeyDown;
    case SDLK_LEFT:
        return kKeyLeft;
    case SDLK_RIGHT:
        return kKeyRight;
    default:
        break;
    }
    if (sym >= 32 && sym <= 126) {
        // Upper-case symbols fold to lower case: 'A' (65) gives 65 - 65 + 97 = 97, which is 'a'.
        return (sym >= 'A' && sym <= 'Z') ? sym - 'A' + 'a' : sym;
    }
    return -1;
}

KeyEvent translateKey(const SDL_Keysym& keysym)
{
    KeyEvent event;
    event.code = keyCodeFromSdl(keysym.sym);
    event.shiftHeld = (keysym.mod & KMOD_SHIFT) != 0;
    event.ctrlHeld = (keysym.mod & KMOD_CTRL) != 0;
    // Backspace has no key code, since its symbol is below 32 and maps to -1, so it is seen only
    // as an edit key.
    switch (keysym.sym) {
    case SDLK_BACKSPACE:
        event.edit = EditKey::Backspace;
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        event.edit = EditKey::Enter;
        break;
    case SDLK_ESCAPE:
        event.edit = EditKey::Escape;
        break;
    case SDLK_TAB:
        event.edit = EditKey::Tab;
        break;
    default:
        break;
    }
    return event;
}

} // namespace vendrel::platform::sdl
