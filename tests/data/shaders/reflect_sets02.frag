#version 450
// Bindings only in sets 0 and 2: set 1 stays empty.
layout(set = 0, binding = 0) uniform Params { vec4 tint; } params;
layout(set = 2, binding = 0) uniform sampler2D image;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 colour;
void main() { colour = texture(image, uv) * params.tint; }
