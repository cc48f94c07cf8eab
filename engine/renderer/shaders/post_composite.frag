#version 450

// Scene plus bloom through the colour grade. Plain uv: this pass flips the bottom-up off-screen
// picture into the swapchain image's top-down rows.
layout(set = 0, binding = 0) uniform sampler2D sceneImage;
layout(set = 1, binding = 0) uniform sampler2D bloomImage;
layout(set = 2, binding = 0, std140) uniform ColorGradeParams {
    vec4 shadowTintAndStrength;
    vec4 highlightTintAndStrength;
    vec4 saturationContrastExposureVignette;
    vec4 extraConfig; // exposure boost, shadow lift, ambient shadow floor, ambient factor base
} grade;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

const float kBloomStrength = 0.6;
const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);
// Above this level every channel rolls off into white instead of clipping.
const float kShoulderStart = 0.9;

// Exposure that lifts the darks and mid-tones by `exposure` but keeps white at white: the slope is
// `exposure` at black and 1 / `exposure` at white, so light colours stay apart. An exposure below 1
// darkens evenly.
vec3 expose(vec3 colour, float exposure)
{
    float rollOff = max(exposure - 1.0, 0.0);
    vec3 c = max(colour, vec3(0.0));
    return c * max(exposure, 0.0) / (1.0 + rollOff * min(c, vec3(1.0)));
}

// Past the shoulder start each channel bends over smoothly and meets white at kShoulderStart + 2 x
// (1 - kShoulderStart) with a flat tangent: no hard clip, and white (a little over 1 after the grade)
// still ends at white.
vec3 shoulder(vec3 colour)
{
    float range = 1.0 - kShoulderStart;
    vec3 over = clamp(colour - kShoulderStart, vec3(0.0), vec3(2.0 * range));
    return min(colour, vec3(kShoulderStart)) + over - over * over / (4.0 * range);
}

void main()
{
    vec3 colour = texture(sceneImage, vUv).rgb + texture(bloomImage, vUv).rgb * kBloomStrength;

    float saturation = grade.saturationContrastExposureVignette.x;
    float contrast = grade.saturationContrastExposureVignette.y;
    float exposure = grade.saturationContrastExposureVignette.z * grade.extraConfig.x;
    float vignette = grade.saturationContrastExposureVignette.w;

    colour = expose(colour, exposure);
    colour += grade.extraConfig.y * (1.0 - colour);

    // Split toning: shadows pull towards one tint, highlights towards the other.
    float luma = clamp(dot(colour, kLuma), 0.0, 1.0);
    vec3 shadowTinted = mix(colour, colour * grade.shadowTintAndStrength.rgb, grade.shadowTintAndStrength.w);
    vec3 highlightTinted = mix(colour, colour * grade.highlightTintAndStrength.rgb, grade.highlightTintAndStrength.w);
    colour = mix(shadowTinted, highlightTinted, smoothstep(0.0, 1.0, luma));

    colour = mix(vec3(dot(colour, kLuma)), colour, saturation);
    colour = (colour - 0.5) * contrast + 0.5;

    vec2 centered = vUv - 0.5;
    colour *= 1.0 - vignette * smoothstep(0.2, 0.8, length(centered));

    outColor = vec4(clamp(shoulder(colour), 0.0, 1.0), 1.0);
}
