#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "scene_varyings.glsl"

layout(set = 2, binding = 0) uniform sampler2D skyTexture;

layout(location = 0) out vec4 outColor;

void main()
{
    vec3 normal = normalize(vNormal);
    vec3 toEye = normalize(u.cameraPosition - vWorldPosition);
    float fresnel = pow(1.0 - max(dot(normal, toEye), 0.0), max(u.water[6].w, 0.0001));
    vec3 reflected = reflect(-toEye, normal);
    vec2 skyUv = vec2(atan(reflected.z, reflected.x) * 0.1591549 + 0.5, clamp(reflected.y, 0.0, 1.0));
    vec3 sky = texture(skyTexture, skyUv).rgb;
    float visibility = sunVisibility(vWorldPosition, normal);
    vec3 water = mix(u.water[5].rgb * u.water[5].w, u.water[6].rgb, 0.5);
    vec3 lit = water * (0.4 + 0.6 * visibility) + sky * fresnel;
    outColor = vec4(lit, 1.0);
}
