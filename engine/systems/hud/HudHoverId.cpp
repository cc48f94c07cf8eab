/*
 * Computes hover ids by hashing a control's rectangle. The one published id lives in a single
 * function-local static that the publish, read and clear functions all share.
 */
#include "engine/systems/hud/HudHoverId.h"

#include <bit>
#include <initializer_list>

namespace vendrel::systems::hud {

namespace {

uint32_t& hoveredControlIdSlot()
{
    // Starts at 0, meaning no control is hovered.
    static uint32_t id = 0;
    return id;
}

} // namespace

uint32_t hudControlHoverId(float x, float y, float width, float height)
{
    constexpr uint32_t kOffsetBasis = 2166136261u;
    uint32_t h = kOffsetBasis;
    for (const float value : {x, y, width, height}) {
        h = (h ^ std::bit_cast<uint32_t>(value)) * 16777619u;
    }
    // Equal rectangles always hash to the same id, so two controls with identical rectangles share
    // one id.
    return h == 0 ? kOffsetBasis : h;
}

void publishHoveredControlId(uint32_t id) { hoveredControlIdSlot() = id; }

uint32_t hoveredControlId() { return hoveredControlIdSlot(); }

void clearHoveredControlId() { hoveredControlIdSlot() = 0; }

} // namespace vendrel::systems::hud
