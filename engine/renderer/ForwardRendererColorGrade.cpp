/*
 * Tracks the colour grade: an index within range selects a built-in preset, index -1 selects the
 * override, and any change sets colorGradeDirty.
 */
#include "engine/renderer/ForwardRenderer.h"

namespace vendrel::renderer {

void ForwardRenderer::setColorGradePreset(int index)
{
    // Out-of-range and unchanged indices are ignored and leave the dirty flag untouched.
    if (index < 0 || index >= colorgrade::kColorGradePresetCount || index == colorGradePresetIndex) {
        return;
    }
    colorGradePresetIndex = index;
    colorGradeDirty = true;
}

void ForwardRenderer::setColorGradeOverride(const ColorGradeParams& params)
{
    colorGradeOverride = params;
    colorGradePresetIndex = -1;
    colorGradeDirty = true;
}

ColorGradeParams ForwardRenderer::activeColorGradeParams() const
{
    if (colorGradePresetIndex < 0 || colorGradePresetIndex >= colorgrade::kColorGradePresetCount) {
        return colorGradeOverride;
    }
    return colorgrade::kColorGradePresets[colorGradePresetIndex];
}

} // namespace vendrel::renderer
