#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "scene_varyings.glsl"
#include "environment_light.glsl"

// Rain streaks on the opaque rain mesh: the material's streak texture scrolled downwards over time,
// cut out where its alpha is low and thinned out as the rain level drops, tinted by sky light and
// sun.

layout(set = 2, binding = 0) uniform texture2D diffuseTexture;
layout(set = 2, binding = 1) uniform sampler diffuseSampler;

layout(location = 0) out vec4 outColor;

float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

void main()
{
    float rain = rainLevelOfWeather();
    vec2 uv = vUv + vec2(0.0, u.timeAndWeather.x * 1.7);
    vec4 streak = texture(sampler2D(diffuseTexture, diffuseSampler), uv) * vec4(vColor, 1.0);
    // Each streak column keeps or drops out as a whole, so light rain shows fewer streaks, not fainter ones.
    float column = hash(vec2(floor(uv.x * 16.0), 0.0));
    if (streak.a < 0.5 || column >= rain) {
        discard;
    }
    EnvironmentLight env = environmentLight();
    vec3 light = ambientFor(env, vec3(0.0, 1.0, 0.0)) * 1.5 + env.direct * 0.5;
    outColor = vec4(streak.rgb * light, 1.0);
}
