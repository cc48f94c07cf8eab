// Needs uniform_data.glsl and mesh_vertex.glsl. Joint numbers outside the palette are clamped to it.
mat4 skinMatrix()
{
    if (u.skinned == 0u) {
        return mat4(1.0);
    }
    ivec4 j = clamp(ivec4(inJoints + 0.5), ivec4(0), ivec4(69));
    mat4 m = u.joints[j.x] * inWeights.x + u.joints[j.y] * inWeights.y + u.joints[j.z] * inWeights.z +
             u.joints[j.w] * inWeights.w;
    float total = inWeights.x + inWeights.y + inWeights.z + inWeights.w;
    return total > 0.0001 ? m : mat4(1.0);
}

mat4 instanceModel()
{
    return u.models[min(gl_InstanceIndex, MAX_INSTANCES - 1)];
}
