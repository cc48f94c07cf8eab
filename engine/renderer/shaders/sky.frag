#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "scene_varyings.glsl"

// The sky image on the sky mesh with a glow around the sun, greyed by bad weather. Never shadowed:
// the map stays declared so every scene shader shares the same set 1.

layout(set = 2, binding = 0) uniform sampler2D skyTexture;

layout(location = 0) out vec4 outColor;

void main()
{
    vec3 sky = texture(skyTexture, vUv).rgb * vColor;
    vec3 view = vWorldPosition - u.cameraPosition;
    view = dot(view, view) > 1e-8 ? normalize(view) : vec3(0.0, 1.0, 0.0);
    vec3 sunDirection = dot(u.sunDirection, u.sunDirection) > 1e-8 ? normalize(u.sunDirection) : vec3(0.0, 1.0, 0.0);
    float towardsSun = max(dot(view, sunDirection), 0.0);
    float weather = clamp(u.timeAndWeather.z, 0.0, 1.0);
    vec3 sunTint = u.sunColor * (1.0 / 1.5);
    vec3 glow = sunTint * (pow(towardsSun, 8.0) * 0.15 + pow(towardsSun, 256.0) * 0.8) * (1.0 - weather);
    vec3 overcast = vec3(dot(sky, vec3(0.299, 0.587, 0.114))) * 0.8;
    outColor = vec4(mix(sky, overcast, weather * 0.7) + glow, 1.0);
}
