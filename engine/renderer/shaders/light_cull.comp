#version 450
#extension GL_GOOGLE_include_directive : require
#include "cluster.glsl"

// Lists, for every cluster, the first MAX_LIGHTS_PER_CLUSTER point lights whose sphere touches its box.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0, std140) uniform ClusterParams { CLUSTER_PARAMS_MEMBERS } params;
layout(set = 1, binding = 0, std430) readonly buffer Lights { LightData lights[]; };
layout(set = 2, binding = 0, std430) readonly buffer Bounds { ClusterAABB bounds[]; };
layout(set = 3, binding = 0, std430) writeonly buffer ClusterGrid { ClusterLightList lists[]; };

void main()
{
    uvec3 id = gl_GlobalInvocationID;
    if (id.x >= params.tilesX || id.y >= params.tilesY || id.z >= params.zSlices) {
        return;
    }
    uint index = id.x + params.tilesX * (id.y + params.tilesY * id.z);
    vec3 boxMin = bounds[index].minPoint.xyz;
    vec3 boxMax = bounds[index].maxPoint.xyz;
    uint lightCount = min(params.lightCount, uint(MAX_LIGHTS));
    uint count = 0u;
    for (uint i = 0u; i < lightCount && count < uint(MAX_LIGHTS_PER_CLUSTER); ++i) {
        vec3 v = (params.view * vec4(lights[i].position, 1.0)).xyz;
        vec3 nearest = clamp(v, boxMin, boxMax);
        vec3 d = v - nearest;
        if (dot(d, d) <= lights[i].range * lights[i].range) {
            lists[index].lightIndices[count] = i;
            ++count;
        }
    }
    for (uint i = count; i < uint(MAX_LIGHTS_PER_CLUSTER); ++i) {
        lists[index].lightIndices[i] = 0u;
    }
    lists[index].count = count;
}
