#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "mesh_vertex.glsl"

layout(location = 7) in mat4 inInstance;

void main()
{
    gl_Position = u.lightSpace * (u.models[0] * inInstance * vec4(inPosition, 1.0));
}
