#pragma once

// The wings tuning panel: pivot, offset, rotation and scale of each wing and the flap values, all
// live GameplayState fields the wing pose reads every frame; resets them and copies them as source
// lines. Game thread only, inside the HUD frame.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"

#include <cstdint>
#include <string>

namespace vendrel::platform {
class Window;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kWingsSliderLabelColor{0.8f, 0.8f, 0.8f};
inline constexpr core::Vec3 kWingsSliderTrackColor{0.2f, 0.2f, 0.2f};
inline constexpr core::Vec3 kWingsSliderFillColor{0.2f, 0.6f, 1.0f};
inline constexpr core::Vec3 kWingsSliderValueColor{1.0f, 1.0f, 1.0f};

// One row on `wingsPanelActiveSlider`: a press over the track when no row is held only takes the id;
// the value follows the pointer from the next frame on, past the track's ends too, pinned to
// [min, max]. Advances y by 30.
void drawWingsSliderRow(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                        const char* label, float x, float& y, uint32_t screenWidth, uint32_t screenHeight,
                        float& value, float min, float max, int id);

// Where the next row of the panel goes, and what it draws with.
struct WingsSliderCursor {
    UITextSystem& ui;
    quoravel::GameplayState& state;
    const platform::InputState& input;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// One wing's four Vec3 fields and the first row id of each block.
struct WingTuningTargets {
    core::Vec3& pivot;
    core::Vec3& offset;
    core::Vec3& rotationRadians;
    core::Vec3& scale;
    int pivotFirstId = 0;
    int offsetFirstId = 0;
    int rotationFirstId = 0;
    int scaleFirstId = 0;
};

// The pivot, offset, rotation (edited in degrees, stored in radians) and scale blocks of one wing,
// three rows each; moves the cursor down by twelve rows.
void drawWingTuningBlock(WingsSliderCursor& cursor, const WingTuningTargets& targets);

// "state.debugWingsOffsetL = core::Vec3(...);" ... "state.debugWingsFlapAmplitudeY = ...;" with no
// line feed at the end; rotations in radians.
std::string formatWingsCopyText(const quoravel::GameplayState& state);

// Every field from debugWingsOffsetL to debugWingsFlapAmplitudeY back to its starting value.
void resetWingsTuning(quoravel::GameplayState& state);

class WingsTuningPanel {
public:
    bool previousMouseDown = false;

    void update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                platform::Window* window, uint32_t screenWidth, uint32_t screenHeight);
};

} // namespace vendrel::systems::hud
