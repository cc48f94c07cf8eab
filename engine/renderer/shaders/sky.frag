#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "scene_varyings.glsl"
#include "environment_light.glsl"

// The sky image on the sky mesh as the time of day and the weather show it, with a glow around the sun
// by day that clouds put out. Never shadowed: the map stays declared so every scene shader shares the
// same set 1.

layout(set = 2, binding = 0) uniform sampler2D skyTexture;

layout(location = 0) out vec4 outColor;

void main()
{
    vec3 view = vWorldPosition - u.cameraPosition;
    view = dot(view, view) > 1e-8 ? normalize(view) : vec3(0.0, 1.0, 0.0);
    vec3 sky = environmentSky(texture(skyTexture, vUv).rgb * vColor, view);
    vec3 sunDirection = dot(u.sunDirection, u.sunDirection) > 1e-8 ? normalize(u.sunDirection) : vec3(0.0, 1.0, 0.0);
    float towardsSun = max(dot(view, sunDirection), 0.0);
    vec3 sunTint = u.sunColor * (1.0 / 1.5);
    float shown = daylightAt(sunHeightOfDay()) * (1.0 - weatherLevel());
    vec3 glow = sunTint * (pow(towardsSun, 8.0) * 0.15 + pow(towardsSun, 256.0) * 0.8) * shown;
    outColor = vec4(sky + glow, 1.0);
}
