/*
 * Keeps two area lists that swap roles each frame: elements record their rectangles into areas
 * while they are drawn, and the next beginFrame resolves a fresh press against them as
 * previousAreas. The owner chosen there stays in pressOwner until the button has been up for a
 * frame. inputFor then gives every other element the elsewhere copy, whose pointer lies far off
 * the screen.
 */
#include "game/hud/HudPressCapture.h"

#include <utility>

namespace vendrel::systems::hud {

namespace {

// Far enough off the screen that no control lies there, finite so that layout arithmetic stays sane.
constexpr float kPointerElsewhere = -100000.0f;

bool contains(const HudRect& r, float x, float y)
{
    // The edges are inclusive, so a pointer exactly on a border hits the area.
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

} // namespace

void HudPressCapture::beginFrame(const platform::InputState& input, bool buttonWasDown)
{
    // Swapping keeps both buffers' capacity: areas takes over the older storage and is cleared
    // before this frame records into it.
    std::swap(previousAreas, areas);
    areas.clear();
    if (input.mouseLeftDown && !buttonWasDown) {
        pressOwner = HudPressElement::None;
        const Area* top = nullptr;
        for (const Area& area : previousAreas) {
            if (!contains(area.rect, input.mouseX, input.mouseY)) {
                continue;
            }
            // A higher layer wins, and within one layer a later sequence wins. Sequences are
            // unique in a frame, so no two areas tie.
            if (top == nullptr || area.layerOrder > top->layerOrder ||
                (area.layerOrder == top->layerOrder && area.sequence > top->sequence)) {
                top = &area;
            }
        }
        if (top != nullptr) {
            pressOwner = top->element;
        }
    } else if (!input.mouseLeftDown && !buttonWasDown) {
        // Kept through the release frame, so that no other element takes the release as its own.
        pressOwner = HudPressElement::None;
    }
    if (pressOwner != HudPressElement::None) {
        // The copy is refreshed on every frame the press is owned, so other elements still see the
        // current keys and buttons, with only the pointer moved away.
        elsewhere = input;
        elsewhere.mouseX = kPointerElsewhere;
        elsewhere.mouseY = kPointerElsewhere;
    }
}

const platform::InputState& HudPressCapture::inputFor(HudPressElement element,
                                                      const platform::InputState& input) const
{
    return pressOwner == HudPressElement::None || pressOwner == element ? input : elsewhere;
}

void HudPressCapture::record(HudPressElement element, int layerOrder, const std::vector<quoravel::UIButton>& buttons,
                             size_t firstButton)
{
    for (size_t i = firstButton; i < buttons.size(); ++i) {
        const quoravel::UIButton& b = buttons[i];
        recordRect(element, layerOrder, HudRect{b.x, b.y, b.w, b.h});
    }
}

void HudPressCapture::recordRect(HudPressElement element, int layerOrder, const HudRect& rect)
{
    // The sequence is the area's index in this frame's list, so the order of record calls sets the
    // stacking within a layer.
    areas.push_back(Area{rect, layerOrder, static_cast<uint32_t>(areas.size()), element});
}

} // namespace vendrel::systems::hud
