#version 450
#extension GL_GOOGLE_include_directive : require
#include "icon_block.glsl"
#include "mesh_vertex.glsl"

layout(location = 0) out vec3 vNormal;
layout(location = 1) out vec3 vColor;

void main()
{
    gl_Position = icon.modelViewProjection * vec4(inPosition, 1.0);
    vNormal = mat3(icon.model) * inNormal;
    vColor = inColor;
}
