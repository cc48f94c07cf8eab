#version 450
layout(set = 0, binding = 0) uniform Frame { mat4 viewProjection; vec4 tint; } frame;
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 texCoord;
layout(location = 0) out vec2 uv;
void main()
{
    uv = texCoord;
    gl_Position = frame.viewProjection * vec4(position, 1.0);
}
