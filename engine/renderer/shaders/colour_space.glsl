// Textures, targets and the swapchain hold display-encoded (sRGB) values and are shaded as they are;
// vertex colours arrive linear. Encoding a vertex colour before it multiplies a texel keeps both in
// one space: a linear 0.03 ground tint becomes the 0.19 it was picked as.
vec3 linearToDisplay(vec3 linear)
{
    vec3 c = clamp(linear, 0.0, 1.0);
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, lessThanEqual(c, vec3(0.0031308)));
}
