#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "scene_varyings.glsl"

// Signed-distance-field glyphs: the atlas alpha is 0.5 on the outline.
layout(set = 2, binding = 0) uniform texture2D fontAtlas;
layout(set = 2, binding = 1) uniform sampler fontSampler;

layout(location = 0) out vec4 outColor;

void main()
{
    float distance = texture(sampler2D(fontAtlas, fontSampler), vUv).a;
    float width = max(fwidth(distance), 0.0001);
    float coverage = smoothstep(0.5 - width, 0.5 + width, distance);
    outColor = vec4(vColor, coverage);
}
