/*
 * Checks the SDL key translation: keyCodeFromSdl maps an SDL keycode to the engine's key code, and
 * translateKey turns a full keysym into a KeyEvent with that code plus edit-key and modifier
 * flags. Letters come out lower-case whatever the Shift state. Both Shift keys share 244, both
 * Ctrl keys share 245, and the arrows are 247 to 250. Tab, Enter and Escape keep their ASCII
 * values, and keys the engine does not use give -1. A sweep over every 16-bit keycode and every
 * scancode-based keycode proves that no input yields 246 or any code outside that set.
 */
#include "engine/platform/linux/SdlKeyMap.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace vendrel::platform::sdl {
namespace {

// Zeroes the whole keysym, scancode included, so the translation in these tests depends on `sym`
// and `mod` alone.
SDL_Keysym keysym(SDL_Keycode sym, uint16_t mod = KMOD_NONE)
{
    SDL_Keysym k{};
    k.sym = sym;
    k.mod = mod;
    return k;
}

TEST(SdlKeyMapTest, KeyCodes)
{
    const struct {
        const char* name;
        SDL_Keycode sym;
        uint16_t mod;
        int code;
    } cases[] = {
        {"a", SDLK_a, KMOD_NONE, 'a'},
        {"Shift+w", SDLK_w, KMOD_LSHIFT, 'w'},
        {"RightShift+z", SDLK_z, KMOD_RSHIFT, 'z'},
        {"upper-case symbol", 'Q', KMOD_NONE, 'q'},
        {"left Shift", SDLK_LSHIFT, KMOD_NONE, 244},
        {"right Shift", SDLK_RSHIFT, KMOD_NONE, 244},
        {"left Ctrl", SDLK_LCTRL, KMOD_NONE, 245},
        {"right Ctrl", SDLK_RCTRL, KMOD_NONE, 245},
        {"Up", SDLK_UP, KMOD_NONE, 247},
        {"Down", SDLK_DOWN, KMOD_NONE, 248},
        {"Left", SDLK_LEFT, KMOD_NONE, 249},
        {"Right", SDLK_RIGHT, KMOD_NONE, 250},
        {"Tab", SDLK_TAB, KMOD_NONE, 9},
        {"Enter", SDLK_RETURN, KMOD_NONE, 13},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, 13},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, 27},
        {"Space", SDLK_SPACE, KMOD_NONE, ' '},
        {"0", SDLK_0, KMOD_NONE, '0'},
        {"9", SDLK_9, KMOD_NONE, '9'},
        {"minus", SDLK_MINUS, KMOD_NONE, '-'},
        {"tilde", SDLK_BACKQUOTE, KMOD_NONE, '`'},
        {"F1", SDLK_F1, KMOD_NONE, -1},
        {"F11", SDLK_F11, KMOD_NONE, -1},
        {"left Alt", SDLK_LALT, KMOD_NONE, -1},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, -1},
        {"Delete", SDLK_DELETE, KMOD_NONE, -1},
        {"Home", SDLK_HOME, KMOD_NONE, -1},
        {"keypad 1", SDLK_KP_1, KMOD_NONE, -1},
    };
    // Both entry points must agree, and translateKey must not let the modifier in `mod` change the
    // code, as in Shift+w giving 'w'.
    for (const auto& c : cases) {
        EXPECT_EQ(keyCodeFromSdl(c.sym), c.code) << c.name;
        EXPECT_EQ(translateKey(keysym(c.sym, c.mod)).code, c.code) << c.name;
    }
}

TEST(SdlKeyMapTest, EditKeysAndModifiers)
{
    const struct {
        SDL_Keycode sym;
        uint16_t mod;
        EditKey edit;
        bool shift;
        bool ctrl;
    } cases[] = {
        {SDLK_BACKSPACE, KMOD_NONE, EditKey::Backspace, false, false},
        {SDLK_RETURN, KMOD_NONE, EditKey::Enter, false, false},
        {SDLK_KP_ENTER, KMOD_NONE, EditKey::Enter, false, false},
        {SDLK_ESCAPE, KMOD_NONE, EditKey::Escape, false, false},
        {SDLK_TAB, KMOD_NONE, EditKey::Tab, false, false},
        {SDLK_TAB, KMOD_RSHIFT, EditKey::Tab, true, false},
        {SDLK_a, KMOD_LSHIFT, EditKey::None, true, false},
        {SDLK_h, KMOD_LCTRL, EditKey::None, false, true},
        {SDLK_h, KMOD_RCTRL | KMOD_LSHIFT, EditKey::None, true, true},
    };
    for (const auto& c : cases) {
        // Shows that edit keys and modifiers are separate fields: Shift+Tab is still EditKey::Tab
        // with shiftHeld set, and either side's Ctrl sets ctrlHeld.
        const KeyEvent event = translateKey(keysym(c.sym, uint16_t(c.mod)));
        EXPECT_EQ(event.edit, c.edit) << c.sym;
        EXPECT_EQ(event.shiftHeld, c.shift) << c.sym;
        EXPECT_EQ(event.ctrlHeld, c.ctrl) << c.sym;
    }
}

TEST(SdlKeyMapTest, NoKeyGivesCode246OrAnUnlistedCode)
{
    // The only codes any keycode may produce: -1, printable ASCII without capitals, 9, 13, 27,
    // 244, 245 and 247 to 250; 246 is left out on purpose.
    auto allowed = [](int code) {
        return code == -1 || (code >= 32 && code <= 126 && !(code >= 'A' && code <= 'Z')) || code == 9 ||
               code == 13 || code == 27 || code == 244 || code == 245 || (code >= 247 && code <= 250);
    };
    // Covers every keycode that is a 16-bit character value, including all the ASCII symbols.
    for (int sym = 0; sym < 0x10000; ++sym) {
        EXPECT_TRUE(allowed(keyCodeFromSdl(sym))) << sym;
    }
    // Keys with no character, such as F1 or the arrows, have keycodes built from scancodes with
    // SDL's bit 30 mask set, far above 0x10000, so this loop reaches them.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const int code = keyCodeFromSdl(SDL_SCANCODE_TO_KEYCODE(scancode));
        EXPECT_NE(code, 246) << scancode;
        EXPECT_TRUE(allowed(code)) << scancode;
    }
}

} // namespace
} // namespace vendrel::platform::sdl
