#pragma once

// The "EN" / "VI" buttons that switch the UI language. They live with the game because they set the
// game's string-table language.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"

#include <cstdint>

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kLanguageSelectorActiveColor{0.85f, 0.68f, 0.32f};
inline constexpr core::Vec3 kLanguageSelectorInactiveColor{0.25f, 0.2f, 0.15f};

// Two pills of 40 x 26 x scale, 6 x scale apart, centred on centreX with their top at y; the current
// language's pill is highlighted. With `clicked` and the pointer inside a pill (edges included) the
// language changes at once: texts looked up afterwards use it.
void drawLanguageSelector(UITextSystem& layer, float centreX, float y, float textSize, float scale,
                          const platform::InputState& input, uint32_t screenWidth, uint32_t screenHeight,
                          bool clicked);

} // namespace vendrel::systems::hud
