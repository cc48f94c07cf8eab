#version 450
#extension GL_GOOGLE_include_directive : require
#include "cluster.glsl"

// The view-space box of every cluster: one invocation per cluster, 8 x 8 x 1 per group.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0, std140) uniform ClusterParams { CLUSTER_PARAMS_MEMBERS } params;
layout(set = 1, binding = 0, std430) writeonly buffer Bounds { ClusterAABB bounds[]; };

void main()
{
    uvec3 id = gl_GlobalInvocationID;
    if (id.x >= params.tilesX || id.y >= params.tilesY || id.z >= params.zSlices) {
        return;
    }
    float slice = float(id.z);
    float zn = max(params.nearPlane, exp((slice - params.logDepthBias) / params.logDepthScale));
    float zf = min(params.farPlane, exp((slice + 1.0 - params.logDepthBias) / params.logDepthScale));
    float t = params.tanHalfFovY;
    float tile = float(CLUSTER_TILE_SIZE);
    float x0 = (float(id.x) * tile / params.screenWidth * 2.0 - 1.0) * t * params.aspect;
    float x1 = (float(id.x + 1u) * tile / params.screenWidth * 2.0 - 1.0) * t * params.aspect;
    float y0 = ((1.0 - float(id.y) * tile / params.screenHeight) * 2.0 - 1.0) * t;
    float y1 = ((1.0 - float(id.y + 1u) * tile / params.screenHeight) * 2.0 - 1.0) * t;
    vec4 xs = vec4(x0 * zn, x1 * zn, x0 * zf, x1 * zf);
    vec4 ys = vec4(y0 * zn, y1 * zn, y0 * zf, y1 * zf);
    uint index = id.x + params.tilesX * (id.y + params.tilesY * id.z);
    bounds[index].minPoint = vec4(min(min(xs.x, xs.y), min(xs.z, xs.w)), min(min(ys.x, ys.y), min(ys.z, ys.w)), -zf, 0.0);
    bounds[index].maxPoint = vec4(max(max(xs.x, xs.y), max(xs.z, xs.w)), max(max(ys.x, ys.y), max(ys.z, ys.w)), -zn, 0.0);
}
