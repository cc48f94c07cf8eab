// Textures, targets and the swapchain hold display-encoded (sRGB) values and are shaded as they are;
// vertex colours arrive linear. Encoding a vertex colour before it multiplies a texel keeps both in
// one space: a linear 0.03 ground tint becomes the 0.19 it was picked as. A square-root fit of the
// sRGB curve (within 0.007 from 0.02 up) keeps the encode cheap for dense instanced meshes.
vec3 linearToDisplay(vec3 linear)
{
    vec3 c = clamp(linear, 0.0, 1.0);
    return clamp(1.138 * sqrt(c) - 0.138 * c, 0.0, 1.0);
}
