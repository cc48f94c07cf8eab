#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "cluster.glsl"
#include "scene_varyings.glsl"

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
layout(set = 3, binding = 3, std140) uniform GroundDetail { vec4 groundDetailParams; };

layout(location = 0) out vec4 outColor;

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

void main()
{
    vec4 albedo = texture(sampler2D(diffuseTexture, diffuseSampler), vUv) * vec4(vColor, 1.0);
    float roughness = texture(sampler2D(roughnessTexture, roughnessSampler), vUv).g;
    vec3 normal = dot(vNormal, vNormal) > 1e-8 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);

    float visibility = mix(1.0, sunVisibility(vWorldPosition, normal), u.ambient.w);
    float sun = max(dot(normal, normalize(u.sunDirection)), 0.0);
    vec3 ambientLight = vec3(u.ambientFactorBase + 0.25) * max(visibility, u.ambient.z);
    vec3 light = ambientLight + u.sunColor * u.sunIntensity * 0.25 * sun * visibility;

    if (clusters.tilesX > 0u && clusters.tilesY > 0u) {
        uint index = clusterIndex();
        uint count = min(lists[index].count, uint(MAX_LIGHTS_PER_CLUSTER));
        for (uint i = 0u; i < count; ++i) {
            uint lightIndex = min(lists[index].lightIndices[i], uint(MAX_LIGHTS - 1));
            LightData l = lights[lightIndex];
            vec3 toLight = l.position - vWorldPosition;
            float distance = length(toLight);
            float falloff = clamp(1.0 - distance / max(l.range, 0.001), 0.0, 1.0);
            float facing = max(dot(normal, toLight / max(distance, 0.0001)), 0.0);
            light += l.color * l.intensity * falloff * falloff * facing;
        }
    }
    // A soft sun highlight, weaker on rough surfaces.
    vec3 toEye = normalize(u.cameraPosition - vWorldPosition);
    vec3 halfway = normalize(toEye + normalize(u.sunDirection));
    float highlight = pow(max(dot(normal, halfway), 0.0), 32.0) * (1.0 - roughness) * visibility;
    vec3 shaded = albedo.rgb * light + u.sunColor * highlight * 0.2;

    if (u.fadeEndDistance > 0.0) {
        float d = distance(vWorldPosition, u.cameraPosition);
        float fade = 1.0 - smoothstep(u.fadeStartDistance, u.fadeEndDistance, d);
        if (fade <= 0.0) {
            discard;
        }
        albedo.a *= fade;
    }
    outColor = vec4(shaded, albedo.a);
}
