#version 450
#extension GL_GOOGLE_include_directive : require
#define VERTEX_SHADER_SIDE
#include "uniform_data.glsl"
#include "mesh_vertex.glsl"
#include "scene_varyings.glsl"
#include "colour_space.glsl"

// One model matrix per instance at binding 2 (locations 7 to 10). A batch's uniform block carries no
// model matrices, so the instance matrix alone places the vertex.
layout(location = 7) in mat4 inInstance;

layout(location = 5) out vec3 vTangent;

void main()
{
    vec4 world = inInstance * vec4(inPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = mat3(inInstance) * inNormal;
    vTangent = mat3(inInstance) * inTangent;
    vUv = inUv;
    vColor = linearToDisplay(inColor);
    gl_Position = u.viewProjection * world;
    vViewDepth = gl_Position.w;
}
