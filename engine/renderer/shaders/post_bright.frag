#version 450

layout(set = 0, binding = 0) uniform sampler2D inputImage;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

// Only what is nearly white glows: a pale sky, light UI bands and sunlit stone stay below the
// threshold, white highlights, flashes and glows reach it.
const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);
const float kThresholdStart = 0.86;
const float kThresholdFull = 0.98;

void main()
{
    // Sample with v undone so the bloom targets keep the scene's row order.
    vec3 colour = texture(inputImage, vec2(vUv.x, 1.0 - vUv.y)).rgb;
    float weight = smoothstep(kThresholdStart, kThresholdFull, dot(colour, kLuma));
    outColor = vec4(colour * weight, 1.0);
}
