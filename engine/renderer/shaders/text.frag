#version 450
#extension GL_GOOGLE_include_directive : require
#define OVERLAY_FRAGMENT_SIDE
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "overlay_varyings.glsl"
#include "overlay_shading.glsl"

// Text layers: signed-distance-field glyphs, plus any plain shapes drawn on the same layer.
layout(location = 0) out vec4 outColor;

void main()
{
    float alpha = clamp(vColor.a, 0.0, 1.0);
    float coverage = isGlyph(vShape) ? glyphCoverage(vUv) : roundedRectangleCoverage(vLocal, vShape, vBorder);
    outColor = vec4(vColor.rgb, alpha * coverage);
}
