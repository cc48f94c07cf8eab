#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "mesh_vertex.glsl"

// The instance matrix alone places the vertex, as in main_instanced.vert.
layout(location = 7) in mat4 inInstance;

void main()
{
    gl_Position = u.lightSpace * (inInstance * vec4(inPosition, 1.0));
}
