#version 450
#extension GL_GOOGLE_include_directive : require
#include "mesh_vertex.glsl"

// Per-instance sprite record at binding 1 (52 bytes).
layout(location = 7) in vec2 inCenter;    // clip space
layout(location = 8) in vec2 inSize;      // clip space
layout(location = 9) in vec4 inUvRect;    // u0, v0, u1, v1
layout(location = 10) in vec4 inColor4;
layout(location = 11) in float inRotation; // radians

layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColor;

void main()
{
    float c = cos(inRotation);
    float s = sin(inRotation);
    vec2 corner = inPosition.xy * inSize;
    vec2 rotated = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y);
    gl_Position = vec4(inCenter + rotated, 0.0, 1.0);
    vUv = mix(inUvRect.xy, inUvRect.zw, inUv);
    vColor = inColor4 * vec4(inColor, 1.0);
}
