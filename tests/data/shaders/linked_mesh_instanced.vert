#version 450
layout(set = 0, binding = 0) uniform Frame { mat4 viewProjection; vec4 tint; } frame;
layout(location = 0) in vec3 position;
layout(location = 7) in vec4 instanceOffset;
layout(location = 0) out vec2 uv;
void main()
{
    uv = position.xy;
    gl_Position = frame.viewProjection * vec4(position + instanceOffset.xyz, float(MAX_INSTANCES) / 900.0);
}
