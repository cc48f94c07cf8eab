#version 450
#extension GL_GOOGLE_include_directive : require
#define VERTEX_SHADER_SIDE
#include "uniform_data.glsl"
#include "mesh_vertex.glsl"
#include "scene_varyings.glsl"

// One matrix per instance at binding 2 (locations 7 to 10), placed by the entity's first model matrix.
layout(location = 7) in mat4 inInstance;

void main()
{
    mat4 model = u.models[0] * inInstance;
    vec4 world = model * vec4(inPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = mat3(model) * inNormal;
    vUv = inUv;
    vColor = inColor;
    gl_Position = u.viewProjection * world;
    vViewDepth = gl_Position.w;
}
