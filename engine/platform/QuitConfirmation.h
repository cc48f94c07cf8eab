#pragma once

#include "engine/platform/Application.h"

#include <functional>
#include <string>

namespace vendrel::platform {

enum class MessageBoxAnswer { Yes, No, Failed };

// Shows a modal Yes/No question (UTF-8 title and message) and returns the answer.
using QuestionBox = std::function<MessageBoxAnswer(const std::string& title, const std::string& message)>;

// The close-request handler of the game window: true closes. With an empty title in the
// application's quit texts it closes without asking; otherwise only a Yes closes, and a box that
// cannot be shown counts as No. The application must outlive the handler.
std::function<bool()> makeQuitConfirmation(const Application& application, QuestionBox askYesNo);

} // namespace vendrel::platform
