/*
 * Shows the SDL message boxes the Linux platform needs: the fatal error box and the Yes/No quit
 * question.
 */
#include "engine/platform/linux/NativeDialogs.h"

#include "engine/core/Logger.h"
#include "engine/platform/Platform.h"

#include <SDL2/SDL.h>

#include <iostream>

namespace vendrel::platform {

void showFatalErrorDialog(const std::string& text)
{
    // The text is written and flushed first, so it is kept even when no box can be shown.
    std::cerr << "Quoravel: " << text << std::endl;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quoravel", text.c_str(), nullptr);
}

namespace sdl {

MessageBoxAnswer showQuestionBox(SDL_Window* parent, const std::string& title, const std::string& message)
{
    constexpr int kYes = 1;
    constexpr int kNo = 0;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = parent;
    // The strings outlive the call, so their c_str pointers stay valid while the box is shown.
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    // Anything but the Yes id, including this starting -1 if SDL reports no button, answers No.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        core::Logger::log(core::LogLevel::Warn, std::string("Platform: message box failed: ") + SDL_GetError());
        return MessageBoxAnswer::Failed;
    }
    return pressed == kYes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
}

} // namespace sdl
} // namespace vendrel::platform
