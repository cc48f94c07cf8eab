#version 450
// A `buffer` block: Uniform + BufferBlock under vulkan1.0, StorageBuffer under vulkan1.1.
layout(local_size_x = 64) in;
layout(set = 0, binding = 3) buffer Lights { uint counts[]; } lights;
void main() { lights.counts[gl_GlobalInvocationID.x] = uint(MAX_LIGHTS_PER_CLUSTER); }
