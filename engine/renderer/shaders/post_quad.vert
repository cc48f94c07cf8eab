#version 450
#extension GL_GOOGLE_include_directive : require
#include "mesh_vertex.glsl"

// The full-screen quad: NDC y = -1 carries v = 1, so plain uv sampling flips the picture vertically.
layout(location = 0) out vec2 vUv;

void main()
{
    vUv = inUv;
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
}
