/*
 * Wraps the application's quit texts and a question box into the window's close-request handler,
 * and reads the texts again on every request.
 */
#include "engine/platform/QuitConfirmation.h"

#include <utility>

namespace vendrel::platform {

std::function<bool()> makeQuitConfirmation(const Application& application, QuestionBox askYesNo)
{
    return [&application, askYesNo = std::move(askYesNo)] {
        const QuitConfirmationTexts texts = application.quitConfirmationTexts();
        if (texts.title.empty()) {
            return true;
        }
        // No box to ask means no Yes.
        if (!askYesNo) {
            return false;
        }
        return askYesNo(texts.title, texts.message) == MessageBoxAnswer::Yes;
    };
}

} // namespace vendrel::platform
