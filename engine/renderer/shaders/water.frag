#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "scene_varyings.glsl"
#include "environment_light.glsl"

// Water: the sky reflected by Fresnel's law over a body colour that runs from shallow (seen edge-on)
// to deep (seen from above), a sun glint that shadows put out, and small ripples from the two chop
// waves. Water settings: [5] deep colour with its ambient boost, [6] shallow colour with the Fresnel
// power, [3] and [4] the chops (amplitude, frequency, speed).

layout(set = 2, binding = 0) uniform sampler2D skyTexture;

layout(location = 0) out vec4 outColor;

vec2 chopSlope(vec2 p, float t)
{
    vec2 slope = vec2(0.0);
    vec4 chop1 = u.water[3];
    vec4 chop2 = u.water[4];
    vec2 d1 = normalize(vec2(0.2, 1.0));
    vec2 d2 = normalize(vec2(1.0, -0.5));
    slope += d1 * chop1.x * chop1.y * cos(dot(p, d1) * chop1.y * 6.0 + t * chop1.z);
    slope += d2 * chop2.x * chop2.y * cos(dot(p, d2) * chop2.y * 6.0 + t * chop2.z);
    return slope;
}

vec3 skyColor(vec3 direction)
{
    vec2 uv = vec2(atan(direction.z, direction.x) * 0.1591549 + 0.5, clamp(direction.y, 0.0, 1.0));
    return texture(skyTexture, uv).rgb;
}

void main()
{
    float t = u.timeAndWeather.x;
    vec3 n = dot(vNormal, vNormal) > 1e-8 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    vec2 slope = chopSlope(vWorldPosition.xz, t);
    n = normalize(n + vec3(-slope.x, 0.0, -slope.y));

    vec3 toEye = u.cameraPosition - vWorldPosition;
    toEye = dot(toEye, toEye) > 1e-8 ? normalize(toEye) : vec3(0.0, 1.0, 0.0);
    vec3 sunDirection = dot(u.sunDirection, u.sunDirection) > 1e-8 ? normalize(u.sunDirection) : vec3(0.0, 1.0, 0.0);
    float facing = clamp(dot(n, toEye), 0.0, 1.0);
    float fresnel = 0.02 + 0.98 * pow(1.0 - facing, max(u.water[6].w, 0.0001));

    float visibility = sunVisibility(vWorldPosition, n);
    vec4 debug = shadowDebugColor(vWorldPosition, visibility);
    if (debug.a >= 0.0) {
        outColor = debug;
        return;
    }

    EnvironmentLight env = environmentLight();
    vec3 sun = env.direct;
    float sunLevel = max(dot(vec3(0.0, 1.0, 0.0), sunDirection), 0.0);
    // The deep colour's fourth component boosts the ambient on the water body.
    vec3 ambient = ambientFor(env, n) * u.water[5].w * 0.35;
    vec3 body = mix(u.water[6].rgb, u.water[5].rgb, facing);
    vec3 bodyLight = body * (ambient + sun * sunLevel * mix(0.5, 1.0, visibility));

    vec3 reflectedDirection = reflect(-toEye, n);
    vec3 reflected = environmentSky(skyColor(reflectedDirection), reflectedDirection);
    vec3 halfway = normalize(sunDirection + toEye);
    float glint = pow(max(dot(n, halfway), 0.0), 400.0) * 8.0 * visibility;
    // Rain roughens the surface: duller reflections.
    float rain = rainLevelOfWeather();
    vec3 color = mix(bodyLight, reflected, fresnel * (1.0 - 0.5 * rain)) + sun * glint * (1.0 - rain);
    outColor = vec4(color, 1.0);
}
