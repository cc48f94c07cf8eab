#version 450
// Set 0 binding 1 is a uniform buffer here and a sampler in the fragment stage.
layout(set = 0, binding = 1) uniform Frame { mat4 viewProjection; } frame;
layout(location = 0) in vec3 position;
void main() { gl_Position = frame.viewProjection * vec4(position, 1.0); }
