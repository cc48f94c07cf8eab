#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "cluster.glsl"
#include "scene_varyings.glsl"
#include "environment_light.glsl"

// Lit surfaces: the material's textures lit by the sun (through the shadow map), a sky/ground
// ambient and the point lights listed for the pixel's cluster. Kept to a handful of texture reads
// and no loops beyond the cluster's light list, for the software rasteriser.
//
// Built a second time with NO_POINT_LIGHTS for frames whose point lights all lie outside the view:
// the software rasteriser runs every branch and the first pass of every loop for all pixels whatever
// their conditions say, so an empty light list still costs a whole light's shading there. That build
// also leaves out the shadow diagnostic views (NO_SHADOW_DIAGNOSTICS), for the same reason: the
// renderer does not use it while a diagnostic view is on.
//
// Built a third time with ALL_FRAME_LIGHTS for frames with no more point lights than a cluster lists:
// every pixel loops over all of them in light-buffer order, as its cluster would list them, and a
// light out of reach adds exactly zero. On the software rasteriser finding the pixel's cluster and
// reading its list per pixel costs more than shading a few lights. It leaves the diagnostic views out
// too: the renderer draws those frames with the cluster lists.

layout(location = 5) in vec3 vTangent;

layout(set = 2, binding = 0) uniform texture2D diffuseTexture;
layout(set = 2, binding = 1) uniform sampler diffuseSampler;
layout(set = 2, binding = 2) uniform texture2D normalTexture;
layout(set = 2, binding = 3) uniform sampler normalSampler;
layout(set = 2, binding = 4) uniform texture2D roughnessTexture;
layout(set = 2, binding = 5) uniform sampler roughnessSampler;
layout(set = 2, binding = 6) uniform texture2D detailNormalTexture;
layout(set = 2, binding = 7) uniform sampler detailNormalSampler;

layout(set = 3, binding = 0, std140) uniform ClusterParams { CLUSTER_PARAMS_MEMBERS } clusters;
layout(set = 3, binding = 1, std430) readonly buffer Lights { LightData lights[MAX_LIGHTS]; };
layout(set = 3, binding = 2, std430) readonly buffer ClusterGrid { ClusterLightList lists[]; };
// Detail tile scale, detail blend strength, distance where the detail starts to fade, distance where
// it is gone.
layout(set = 3, binding = 3, std140) uniform GroundDetail { vec4 groundDetailParams; };

layout(location = 0) out vec4 outColor;

const float kPi = 3.14159265;

uint clusterIndex()
{
    // Off-screen rows run bottom-up while tile row 0 is the top of the picture.
    uint tx = min(uint(gl_FragCoord.x) / CLUSTER_TILE_SIZE, clusters.tilesX - 1u);
    float fromTop = max(clusters.screenHeight - gl_FragCoord.y, 0.0);
    uint ty = min(uint(fromTop) / CLUSTER_TILE_SIZE, clusters.tilesY - 1u);
    float depth = max(vViewDepth, clusters.nearPlane);
    int slice = clamp(int(floor(log(depth) * clusters.logDepthScale + clusters.logDepthBias)), 0, CLUSTER_Z_SLICES - 1);
    return tx + clusters.tilesX * (ty + clusters.tilesY * uint(slice));
}

vec3 safeNormalize(vec3 v, vec3 fallback)
{
    float lengthSquared = dot(v, v);
    return lengthSquared > 1e-12 ? v * inversesqrt(lengthSquared) : fallback;
}

// Tangent-space normal map, then the tiled detail normal faded out with distance. A mesh without
// tangents keeps its vertex normal.
vec3 surfaceNormal(float viewDistance)
{
    vec3 n = safeNormalize(vNormal, vec3(0.0, 1.0, 0.0));
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 t = vTangent - n * dot(n, vTangent);
    if (dot(t, t) < 1e-8) {
        return n;
    }
    t = normalize(t);
    vec3 b = cross(n, t);
    vec3 mapped = texture(sampler2D(normalTexture, normalSampler), vUv).xyz * 2.0 - 1.0;
    float detailScale = max(groundDetailParams.x, 0.0);
    float detailFade = 1.0 - smoothstep(groundDetailParams.z, max(groundDetailParams.w, groundDetailParams.z + 0.001),
                                        viewDistance);
    float detailStrength = clamp(groundDetailParams.y, 0.0, 1.0) * detailFade;
    if (detailScale > 0.0 && detailStrength > 0.0) {
        vec3 detail = texture(sampler2D(detailNormalTexture, detailNormalSampler), vUv * detailScale).xyz * 2.0 - 1.0;
        // Whiteout blend: add the slopes, multiply the heights.
        mapped = vec3(mapped.xy + detail.xy * detailStrength, mapped.z * mix(1.0, detail.z, detailStrength));
    }
    return safeNormalize(t * mapped.x + b * mapped.y + n * max(mapped.z, 0.0), n);
}

// Blinn-Phong lobe normalised so rough surfaces spread rather than brighten, with Schlick's Fresnel
// for a dielectric. The exponent and its normalisation depend on the pixel only, not on the light.
struct SpecularLobe {
    float shininess;
    float normalisation;
};

SpecularLobe specularLobe(float roughness)
{
    float r = clamp(roughness, 0.05, 1.0);
    float r2 = r * r;
    SpecularLobe lobe;
    lobe.shininess = 2.0 / (r2 * r2) - 2.0;
    lobe.normalisation = (lobe.shininess + 8.0) / (8.0 * kPi);
    return lobe;
}

float specular(vec3 n, vec3 toLight, vec3 toEye, SpecularLobe lobe)
{
    vec3 halfway = safeNormalize(toLight + toEye, n);
    float grazing = 1.0 - clamp(dot(halfway, toEye), 0.0, 1.0);
    float grazing2 = grazing * grazing;
    float fresnel = 0.04 + 0.96 * (grazing2 * grazing2 * grazing);
    return lobe.normalisation * pow(max(dot(n, halfway), 0.0), lobe.shininess) * fresnel;
}

// Scatters the fade-out over the screen so opaque surfaces dissolve instead of popping.
float ditherThreshold()
{
    return fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
}

void main()
{
    vec3 toCamera = u.cameraPosition - vWorldPosition;
    float viewDistance = length(toCamera);
    float fade = 1.0;
    if (u.fadeEndDistance > 0.0) {
        fade = 1.0 - smoothstep(u.fadeStartDistance, u.fadeEndDistance, viewDistance);
        if (fade <= ditherThreshold()) {
            discard;
        }
    }

    vec4 albedo = texture(sampler2D(diffuseTexture, diffuseSampler), vUv) * vec4(vColor, 1.0);
    float roughness = texture(sampler2D(roughnessTexture, roughnessSampler), vUv).g;
    vec3 n = surfaceNormal(viewDistance);
    vec3 geometricNormal = safeNormalize(vNormal, n) * (gl_FrontFacing ? 1.0 : -1.0);
    vec3 toEye = safeNormalize(toCamera, n);
    vec3 sunDirection = safeNormalize(u.sunDirection, vec3(0.0, 1.0, 0.0));

    float visibility = sunVisibility(vWorldPosition, geometricNormal);
#ifndef NO_SHADOW_DIAGNOSTICS
    vec4 debug = shadowDebugColor(vWorldPosition, visibility);
    if (debug.a >= 0.0) {
        outColor = debug;
        return;
    }
#endif

    // Sun: the direct-occlusion strength decides how much the shadow takes away.
    float direct = mix(1.0, visibility, clamp(u.ambient.w, 0.0, 1.0));
    float lambert = max(dot(n, sunDirection), 0.0);
    if (u.themeShading > 0.5) {
        lambert = smoothstep(0.0, 0.08, lambert) * 0.6 + smoothstep(0.45, 0.55, lambert) * 0.4; // soft bands
    }
    EnvironmentLight env = environmentLight();
    vec3 sunLight = env.direct;
    vec3 diffuseLight = sunLight * lambert * direct;
    SpecularLobe lobe = specularLobe(roughness);
    vec3 specularLight = sunLight * lambert * direct * specular(n, sunDirection, toEye, lobe);

    // Ambient: only partly darkened in shadow, never below the floors.
    float ambientShadow = max(mix(clamp(u.ambient.z, 0.0, 1.0), 1.0, visibility), min(u.ambientShadowFloor, 1.0));
    vec3 ambient = ambientFor(env, n) * ambientShadow;

#ifndef NO_POINT_LIGHTS
    if (clusters.tilesX > 0u && clusters.tilesY > 0u) {
#ifdef ALL_FRAME_LIGHTS
        uint count = min(clusters.lightCount, uint(MAX_LIGHTS));
        for (uint i = 0u; i < count; ++i) {
            LightData l = lights[i];
#else
        uint index = clusterIndex();
        uint count = min(lists[index].count, uint(MAX_LIGHTS_PER_CLUSTER));
        for (uint i = 0u; i < count; ++i) {
            LightData l = lights[min(lists[index].lightIndices[i], uint(MAX_LIGHTS - 1))];
#endif
            vec3 toLight = l.position - vWorldPosition;
            float distanceSquared = dot(toLight, toLight);
            float range = max(l.range, 0.001);
            // Inverse square, windowed to reach zero exactly at the light's range.
            float window = clamp(1.0 - distanceSquared / (range * range), 0.0, 1.0);
            float attenuation = window * window / (1.0 + distanceSquared);
            vec3 direction = toLight * inversesqrt(max(distanceSquared, 1e-8));
            float facing = max(dot(n, direction), 0.0);
            vec3 radiance = l.color * l.intensity * attenuation * facing;
            diffuseLight += radiance;
            specularLight += radiance * specular(n, direction, toEye, lobe);
        }
    }
#endif

    vec3 shaded = albedo.rgb * (ambient + diffuseLight) + specularLight;
    outColor = vec4(shaded, albedo.a * fade);
}
