#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "mesh_vertex.glsl"
#include "skinning.glsl"

void main()
{
    gl_Position = u.lightSpace * (instanceModel() * skinMatrix() * vec4(inPosition, 1.0));
}
