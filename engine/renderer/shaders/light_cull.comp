#version 450
#extension GL_GOOGLE_include_directive : require
#include "cluster.glsl"

// Lists, for every cluster, the first MAX_LIGHTS_PER_CLUSTER point lights (in light-buffer order) whose
// sphere touches the cluster's view-space box: one invocation per cluster, 8 x 8 x 1 per group.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0, std140) uniform ClusterParams { CLUSTER_PARAMS_MEMBERS } params;
layout(set = 1, binding = 0, std430) readonly buffer Lights { LightData lights[]; };
layout(set = 2, binding = 0, std430) readonly buffer Bounds { ClusterAABB bounds[]; };
layout(set = 3, binding = 0, std430) writeonly buffer ClusterGrid { ClusterLightList lists[]; };

// The frame's lights in view space (xyz) with their range (w), moved once per group rather than
// once per cluster.
shared vec4 viewLights[MAX_LIGHTS];

void main()
{
    uint lightCount = min(params.lightCount, uint(MAX_LIGHTS));
    uint groupSize = gl_WorkGroupSize.x * gl_WorkGroupSize.y * gl_WorkGroupSize.z;
    for (uint i = gl_LocalInvocationIndex; i < lightCount; i += groupSize) {
        viewLights[i] = vec4((params.view * vec4(lights[i].position, 1.0)).xyz, lights[i].range);
    }
    // Every invocation reaches the barrier: the bounds check comes after it.
    memoryBarrierShared();
    barrier();

    uvec3 id = gl_GlobalInvocationID;
    if (id.x >= params.tilesX || id.y >= params.tilesY || id.z >= params.zSlices) {
        return;
    }
    uint index = id.x + params.tilesX * (id.y + params.tilesY * id.z);
    vec3 boxMin = bounds[index].minPoint.xyz;
    vec3 boxMax = bounds[index].maxPoint.xyz;
    uint count = 0u;
    for (uint i = 0u; i < lightCount && count < uint(MAX_LIGHTS_PER_CLUSTER); ++i) {
        vec3 v = viewLights[i].xyz;
        float range = viewLights[i].w;
        vec3 d = v - clamp(v, boxMin, boxMax);
        if (dot(d, d) <= range * range) {
            lists[index].lightIndices[count] = i;
            ++count;
        }
    }
    for (uint i = count; i < uint(MAX_LIGHTS_PER_CLUSTER); ++i) {
        lists[index].lightIndices[i] = 0u;
    }
    lists[index].count = count;
}
