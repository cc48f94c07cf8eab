#version 450
#extension GL_GOOGLE_include_directive : require
#include "uniform_data.glsl"
#include "mesh_vertex.glsl"
#include "overlay_varyings.glsl"

// UI and text quads arrive in normalised device coordinates with y up, so positions pass through.
// The block is declared for the set layout shared with the scene pipelines; overlays do not read it.
void main()
{
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
    vColor = vec4(inColor, 1.0 - inPosition.z); // the encoder stores 1 - alpha in z
    vUv = inUv;
    vLocal = inNormal.xy;
    vShape = inTangent;
    vBorder = inJoints.x;
}
