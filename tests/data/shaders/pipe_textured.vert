#version 450
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 texCoord;
layout(location = 0) out vec2 uv;
void main()
{
    uv = texCoord;
    gl_Position = vec4(position, 1.0);
}
