#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "scene_varyings.glsl"

layout(set = 2, binding = 0) uniform sampler2D skyTexture;

layout(location = 0) out vec4 outColor;

void main()
{
    // Never shadowed: the map stays declared so every scene shader shares the same set 1.
    outColor = vec4(texture(skyTexture, vUv).rgb * vColor, 1.0);
}
