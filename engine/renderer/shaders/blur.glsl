// Nine-tap Gaussian along BLUR_AXIS, sampled with v undone so the row order is kept. Each pair of
// outer taps is read as one bilinear tap placed between the two texels in the ratio of their weights,
// so five reads give the nine-tap filter.
layout(set = 0, binding = 0) uniform sampler2D inputImage;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

// Nine-tap weights 0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216: taps 1+2 and 3+4 merged.
const float kCentreWeight = 0.227027;
const float kPairWeights[2] = float[](0.3162162, 0.07027);
const float kPairOffsets[2] = float[](1.3846154, 3.2307692);

void main()
{
    vec2 uv = vec2(vUv.x, 1.0 - vUv.y);
    vec2 step = BLUR_AXIS / vec2(textureSize(inputImage, 0));
    vec3 sum = texture(inputImage, uv).rgb * kCentreWeight;
    for (int i = 0; i < 2; ++i) {
        vec2 offset = step * kPairOffsets[i];
        sum += (texture(inputImage, uv + offset).rgb + texture(inputImage, uv - offset).rgb) * kPairWeights[i];
    }
    outColor = vec4(sum, 1.0);
}
