// Nine-tap Gaussian along BLUR_AXIS, sampled with v undone so the row order is kept.
layout(set = 0, binding = 0) uniform sampler2D inputImage;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

const float kWeights[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);

void main()
{
    vec2 uv = vec2(vUv.x, 1.0 - vUv.y);
    vec2 step = BLUR_AXIS / vec2(textureSize(inputImage, 0));
    vec3 sum = texture(inputImage, uv).rgb * kWeights[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(inputImage, uv + step * float(i)).rgb * kWeights[i];
        sum += texture(inputImage, uv - step * float(i)).rgb * kWeights[i];
    }
    outColor = vec4(sum, 1.0);
}
