#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "scene_varyings.glsl"

// The material's diffuse texture times the vertex colour, unlit (rain, weather effects, UI).
layout(set = 2, binding = 0) uniform texture2D diffuseTexture;
layout(set = 2, binding = 1) uniform sampler diffuseSampler;

layout(location = 0) out vec4 outColor;

void main()
{
    vec4 albedo = texture(sampler2D(diffuseTexture, diffuseSampler), vUv);
    outColor = vec4(albedo.rgb * vColor, albedo.a);
}
