// Needs uniform_data.glsl and mesh_vertex.glsl. Joint numbers outside the palette are clamped to it.
//
// Branch-free on purpose: lavapipe recompiles a vertex shader for every draw when a branch or select
// guards the uniform-block loads, which costs hundreds of milliseconds per frame. The blend weight
// picks the identity for unskinned entities and for vertices without weights.
mat4 skinMatrix()
{
    ivec4 j = clamp(ivec4(inJoints + 0.5), ivec4(0), ivec4(69));
    mat4 m = u.joints[j.x] * inWeights.x + u.joints[j.y] * inWeights.y + u.joints[j.z] * inWeights.z +
             u.joints[j.w] * inWeights.w;
    float total = inWeights.x + inWeights.y + inWeights.z + inWeights.w;
    float skinned = float(u.skinned != 0u) * step(0.0001, total);
    return mat4(1.0) * (1.0 - skinned) + m * skinned;
}

mat4 instanceModel()
{
    return u.models[min(gl_InstanceIndex, MAX_INSTANCES - 1)];
}
