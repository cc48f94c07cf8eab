#pragma once

// The list of game servers after a successful login: pick one and enter.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "game/auth/AuthFlowController.h"
#include "game/auth/AuthFlowState.h"
#include "game/auth/AuthSharedFrame.h"

#include <cstdint>

namespace vendrel::systems::hud::auth {

inline constexpr core::Vec3 kServerRowSelectedColor{0.5f, 0.38f, 0.12f};
inline constexpr core::Vec3 kServerRowUnselectedColor{0.2f, 0.18f, 0.14f};
inline constexpr core::Vec3 kServerOnlineDotColor{0.0f, 1.0f, 0.0f};
inline constexpr core::Vec3 kServerOfflineDotColor{0.6f, 0.2f, 0.2f};

// One row per listed server (neither clipped nor scrolled), the "Enter Server" button, the language
// buttons and the status message. A click on a row chooses it at once; the highlight follows from the
// next frame on for that row and the rows above it.
void drawServerSelectScreen(UITextSystem& uiLayer, UITextSystem& logoTextLayer, UITextSystem& backgroundLayer,
                            AuthLogoVfxLayer& backgroundVfx, quoravel::auth::AuthFlowState& state,
                            quoravel::auth::AuthFlowController& controller, const platform::InputState& input,
                            bool clicked, float time, uint32_t width, uint32_t height);

} // namespace vendrel::systems::hud::auth
