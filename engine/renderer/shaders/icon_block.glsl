// The icon block, 176 bytes, std140.
layout(set = 0, binding = 0, std140) uniform IconBlock {
    mat4 modelViewProjection;
    mat4 model;
    vec4 lightDirection;
    vec4 lightColor;
    vec4 ambientColor;
} icon;
