#version 450
#extension GL_GOOGLE_include_directive : require
#define VERTEX_SHADER_SIDE
#include "uniform_data.glsl"
#include "mesh_vertex.glsl"
#include "skinning.glsl"
#include "scene_varyings.glsl"
#include "colour_space.glsl"

// The plain scene vertex: instance model matrix, no skinning beyond the palette.
void main()
{
    mat4 model = instanceModel() * skinMatrix();
    vec4 world = model * vec4(inPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = mat3(model) * inNormal;
    vUv = inUv;
    vColor = linearToDisplay(inColor);
    gl_Position = u.viewProjection * world;
    vViewDepth = gl_Position.w;
}
