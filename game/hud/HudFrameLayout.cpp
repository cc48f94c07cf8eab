/*
 * Derives HUD frame values shared with other panels: label keys chosen by fixed thresholds, the
 * minimap's capture square, and the chat tab table.
 */
#include "game/hud/HudFrameLayout.h"

#include <algorithm>

namespace vendrel::systems::hud {

using quoravel::i18n::StringKey;

StringKey weatherLabelKey(float weatherIntensity)
{
    // Each bound is exclusive for its own word, so exactly 0.33 already gets the middle key.
    if (weatherIntensity < 0.33f) {
        return StringKey{0};
    }
    return weatherIntensity < 0.8f ? StringKey{1} : StringKey{2};
}

StringKey timeOfDayLabelKey(float t)
{
    if (t < 0.2f) {
        return StringKey{6};
    }
    if (t < 0.3f) {
        return StringKey{3};
    }
    if (t < 0.7f) {
        return StringKey{4};
    }
    return t < 0.8f ? StringKey{5} : StringKey{6};
}

renderer::TopDownMapCaptureRegion minimapCaptureRegion(float halfExtentX, float halfExtentZ)
{
    // The square is centred on the origin, and its side is twice 70.71068 plus the larger half
    // extent: half extents 100 and 60 give 2 × 170.71068 = 341.42.
    return {0.0f, 0.0f, 2.0f * (70.71068f + std::max(halfExtentX, halfExtentZ))};
}

const ChatTabDefinition (&chatTabDefinitions())[5]
{
    // Built once on first use; callers may keep the returned reference across frames.
    static const ChatTabDefinition tabs[5] = {
        {0, StringKey{80}}, {1, StringKey{81}}, {2, StringKey{82}}, {3, StringKey{83}}, {4, StringKey{84}}};
    return tabs;
}

} // namespace vendrel::systems::hud
