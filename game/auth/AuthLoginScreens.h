#pragma once

// The login and registration forms, drawn every frame while the flow shows them. Immediate mode:
// typed text and focus go straight into the flow state, everything else through the controller.

#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "game/auth/AuthFlowController.h"
#include "game/auth/AuthFlowState.h"
#include "game/auth/AuthSharedFrame.h"

#include <cstdint>

namespace vendrel::systems::hud::auth {

// `clicked` is true only on the frame the left button went down; `time` is the gate's pre-game time
// (the focused field's caret blinks with it); width and height are the window's logical size.
// Enter in the password field submits like the button; nothing submits while a request is pending.
void drawLoginScreen(UITextSystem& uiLayer, UITextSystem& logoTextLayer, UITextSystem& backgroundLayer,
                     AuthLogoVfxLayer& backgroundVfx, quoravel::auth::AuthFlowState& state,
                     quoravel::auth::AuthFlowController& controller, const platform::InputState& input, bool clicked,
                     float time, uint32_t width, uint32_t height);

// Four fields; only the button submits. A refusal shows under the username field.
void drawRegisterScreen(UITextSystem& uiLayer, UITextSystem& logoTextLayer, UITextSystem& backgroundLayer,
                        AuthLogoVfxLayer& backgroundVfx, quoravel::auth::AuthFlowState& state,
                        quoravel::auth::AuthFlowController& controller, const platform::InputState& input,
                        bool clicked, float time, uint32_t width, uint32_t height);

} // namespace vendrel::systems::hud::auth
