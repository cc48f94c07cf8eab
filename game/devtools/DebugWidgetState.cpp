/*
 * Small helpers that read the pointer and the press edge and write into GameplayState for the
 * debug widget kit. Each helper answers false, appends nothing or returns null when its state or
 * input is null, so a widget built on them is still drawn but reacts to nothing. Hit rectangles
 * pile up in state.uiButtons, one per call.
 */
#include "game/devtools/DebugWidgetState.h"

#include "engine/core/Logger.h"
#include "game/state/GameplayState.h"

#include <cmath>
#include <mutex>
#include <set>
#include <string>

namespace vendrel::systems::hud::detail {

bool debugPointerOver(const platform::InputState* input, float x, float y, float w, float h)
{
    if (input == nullptr) {
        return false;
    }
    const float px = input->mouseX;
    const float py = input->mouseY;
    // NaN fails every comparison below on its own; infinities are refused so a bogus pointer never
    // lands on an unbounded rectangle.
    if (!std::isfinite(px) || !std::isfinite(py)) {
        return false;
    }
    // Both edges are inclusive: with x = 100 and w = 50, a pointer at 100 or at 150 counts as
    // over, and one at 150.5 does not.
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

bool debugPressEdge(const quoravel::GameplayState* state, const platform::InputState* input)
{
    return state != nullptr && input != nullptr && input->mouseLeftDown && !state->previousMouseLeftDown;
}

bool debugButtonDown(const platform::InputState* input) { return input != nullptr && input->mouseLeftDown; }

void debugTakePointer(quoravel::GameplayState* state)
{
    if (state != nullptr) {
        state->pointerOverUi = 1;
    }
}

void debugRegisterHit(quoravel::GameplayState* state, float x, float y, float w, float h)
{
    if (state == nullptr) {
        return;
    }
    quoravel::UIButton hit;
    hit.x = x;
    hit.y = y;
    hit.w = w;
    hit.h = h;
    // Action 0 is the no-op action, so the rectangle only shields the world from the press and
    // triggers nothing itself.
    hit.action = 0;
    state->uiButtons.push_back(hit);
}

int* debugHeldPropertyId(quoravel::GameplayState* state)
{
    return state != nullptr ? &state->activeDebugPropertyId : nullptr;
}

void debugLogWiringFaultOnce(const char* message)
{
    // Both statics are shared by every caller in the process; the mutex makes the check-and-insert
    // one step.
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    // The message is copied into a std::string, so the same text counts once even when it comes
    // from different pointers; insert's second field is true only the first time.
    if (reported.insert(message).second) {
        core::Logger::log(core::LogLevel::Error, message);
    }
}

} // namespace vendrel::systems::hud::detail
