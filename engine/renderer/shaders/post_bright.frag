#version 450

layout(set = 0, binding = 0) uniform sampler2D inputImage;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

const float kThreshold = 0.75;
const float kKnee = 0.2;

void main()
{
    // Sample with v undone so the bloom targets keep the scene's row order.
    vec3 colour = texture(inputImage, vec2(vUv.x, 1.0 - vUv.y)).rgb;
    float brightness = max(colour.r, max(colour.g, colour.b));
    float weight = smoothstep(kThreshold - kKnee, kThreshold + kKnee, brightness);
    outColor = vec4(colour * weight, 1.0);
}
