#version 450
layout(set = 0, binding = 0) uniform Frame { mat4 viewProjection; vec4 tint; } frame;
layout(set = 1, binding = 0) uniform sampler2D diffuse;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 colour;
void main() { colour = texture(diffuse, uv) * frame.tint; }
