#pragma once

// Which HUD element a press of the left button belongs to, so that one click does one thing.
//
// The HUD draws and handles every element in one pass, bottom to top, so an element lower down sees a
// press before the element drawn over it exists in this frame. The owner of a press is therefore
// chosen from where the elements lay in the previous frame (the picture the player pressed on): the
// topmost area under the pointer, by layer sort order and then by drawing order within a layer. The
// owner keeps the press until the frame after the button comes up; while it does, every other
// recorded element sees the pointer far off the screen, so it neither clicks, hovers nor grabs.
// Elements that are not recorded, and presses that start outside every recorded area, act as before.
// Game thread only.

#include "engine/platform/InputState.h"
#include "engine/systems/hud/HudWidgetTypes.h"
#include "game/state/GameplayRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vendrel::systems::hud {

enum class HudPressElement : uint8_t {
    None,
    Minimap,
    DebugInfoPanel,
    ColorGradePanel,
    WingsTuningPanel,
    ParticleGlowTuningPanel,
    EnvTuningPanel,
    ShadowDebugPanel,
    CharacterDebugStudio,
    PlayerInteractionPanel,
    WorldMap,
    CameraTuningPanel,
};

class HudPressCapture {
public:
    // Starts a HUD frame: on a fresh press picks its owner from the previous frame's areas; forgets the
    // owner once the button has been up for a whole frame; then starts this frame's list of areas.
    void beginFrame(const platform::InputState& input, bool buttonWasDown);

    // The input `element` acts on this frame: `input` itself, or, while another element owns the
    // press, a copy with the pointer far off the screen.
    const platform::InputState& inputFor(HudPressElement element, const platform::InputState& input) const;

    // Records the hit rectangles `element` added to `buttons` from index `firstButton` on, drawn on a
    // layer of sort order `layerOrder`. Within a layer, a later record lies above an earlier one.
    void record(HudPressElement element, int layerOrder, const std::vector<quoravel::UIButton>& buttons,
                size_t firstButton);
    void recordRect(HudPressElement element, int layerOrder, const HudRect& rect);

    // Draws one recorded element: `drawWith` gets the input the element acts on, and the hit
    // rectangles it adds to `buttons` become the element's areas.
    template <typename DrawWith>
    void draw(HudPressElement element, int layerOrder, const std::vector<quoravel::UIButton>& buttons,
              const platform::InputState& input, DrawWith&& drawWith)
    {
        const size_t firstButton = buttons.size();
        drawWith(inputFor(element, input));
        record(element, layerOrder, buttons, firstButton);
    }

    HudPressElement owner() const { return pressOwner; }

private:
    struct Area {
        HudRect rect;
        int layerOrder = 0;
        uint32_t sequence = 0;
        HudPressElement element = HudPressElement::None;
    };

    std::vector<Area> previousAreas;
    std::vector<Area> areas; // capacity kept between frames
    platform::InputState elsewhere;
    HudPressElement pressOwner = HudPressElement::None;
};

} // namespace vendrel::systems::hud
