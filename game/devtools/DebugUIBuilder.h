#pragma once

// A collapsible property list for the developer panels: section headers, int, float and bool
// properties and text lines. Built on the stack each frame; each row moves `cursorY` down and appends
// its line to `copyText`, drawn or not, so the panel can copy a plain-text dump of everything it
// lists. A row is drawn when it overlaps [clipTop, clipBottom]. Rows register no hit rectangles: the
// owning panel registers one for its whole area. Properties share one held id for the whole program,
// GameplayState::activeDebugPropertyId (-1 when none). Game thread only.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>

namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

struct DebugUIBuilder {
    UITextSystem* ui = nullptr;                  // null: nothing drawn
    quoravel::GameplayState* state = nullptr;    // press edge, pointer-taken flag, held property id
    const platform::InputState* input = nullptr; // this frame's pointer
    float x = 0.0f;
    float width = 0.0f;
    float cursorY = 0.0f;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    // The default range draws every row.
    float clipTop = -FLT_MAX;
    float clipBottom = FLT_MAX;
    std::string copyText;

    // A 24 px bar after a 4 px gap: "[v] title" expanded, "[>] title" collapsed; a press on a drawn
    // bar toggles `expanded`. Returns `expanded` after the toggle; draw the section only when true.
    bool beginHeader(std::string_view title, bool& expanded);
    // Drag rows (22 px): the value follows the pointer across the track from x + 120 to the right
    // edge minus 10, past either end without clamping; the int rounds halves away from zero and
    // saturates at the int range. Return the new cursorY.
    float propertyInt(std::string_view label, int& value, int min, int max, int id);
    float propertyFloat(std::string_view label, float& value, float min, float max, int id);
    // A 22 px check box row; a press on the drawn box flips the value.
    float propertyBool(std::string_view label, bool& value);
    // An 18 px row of grey text, indented 20 px.
    float drawTextLine(std::string_view text);
    // The text over six dark copies offset around it.
    void drawTextWithOutline(std::string_view text, float textX, float textY, float size, const core::Vec3& colour);

    bool rowDrawn(float top, float height) const;

private:
    // Shared drag of the int and float rows: true when the value should follow the pointer this
    // frame, with the track fraction under the pointer in `fraction`.
    bool dragProperty(int id, bool drawn, float trackX, float trackWidth, double& fraction);
    void drawPropertyTrack(std::string_view label, std::string_view valueText, float valueX, float trackX,
                           float trackWidth, float fill, bool underPointer);
};

} // namespace vendrel::systems::hud
