#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "scene_varyings.glsl"

// Unlit effects (mist, snow, sparks): the material's texture times the vertex colour. The alpha
// fades with the draw distance and right in front of the camera, so cards never cut the near plane
// or pop at their far limit. Both blends (alpha and additive) weight the colour by this alpha.

layout(set = 2, binding = 0) uniform texture2D diffuseTexture;
layout(set = 2, binding = 1) uniform sampler diffuseSampler;

layout(location = 0) out vec4 outColor;

void main()
{
    vec4 color = texture(sampler2D(diffuseTexture, diffuseSampler), vUv) * vec4(vColor, 1.0);
    float distanceToCamera = distance(vWorldPosition, u.cameraPosition);
    float fade = smoothstep(0.2, 1.5, distanceToCamera);
    if (u.fadeEndDistance > 0.0) {
        fade *= 1.0 - smoothstep(u.fadeStartDistance, u.fadeEndDistance, distanceToCamera);
    }
    float alpha = color.a * fade;
    if (alpha <= 0.002) {
        discard;
    }
    outColor = vec4(color.rgb, alpha);
}
