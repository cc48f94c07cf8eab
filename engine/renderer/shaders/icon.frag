#version 450
#extension GL_GOOGLE_include_directive : require
#include "icon_block.glsl"

layout(location = 0) in vec3 vNormal;
layout(location = 1) in vec3 vColor;
layout(location = 0) out vec4 outColor;

void main()
{
    vec3 normal = dot(vNormal, vNormal) > 1e-8 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    float diffuse = max(dot(normal, icon.lightDirection.xyz), 0.0);
    outColor = vec4(vColor * (icon.ambientColor.rgb + icon.lightColor.rgb * diffuse), 1.0);
}
