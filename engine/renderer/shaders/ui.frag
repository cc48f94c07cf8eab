#version 450
#extension GL_GOOGLE_include_directive : require
#define OVERLAY_FRAGMENT_SIDE
#include "uniform_data.glsl"
#include "shadow_sampling.glsl"
#include "overlay_varyings.glsl"
#include "overlay_shading.glsl"

// UI layers: glyphs, shapes and sprites. Sprite images sit in the material's "roughness" slot.
layout(set = 2, binding = 4) uniform texture2D spriteImage;
layout(set = 2, binding = 5) uniform sampler spriteSampler;

layout(location = 0) out vec4 outColor;

void main()
{
    float alpha = clamp(vColor.a, 0.0, 1.0);
    if (isSprite(vShape)) {
        vec4 texel = texture(sampler2D(spriteImage, spriteSampler), vLocal);
        // Alpha source 1 is for images without an alpha channel: brightness becomes coverage.
        float coverage = vShape.z == kSpriteMarkerAlphaSource1 ? max(texel.r, max(texel.g, texel.b)) : texel.a;
        outColor = vec4(texel.rgb * vColor.rgb, alpha * coverage);
        return;
    }
    float coverage = isGlyph(vShape) ? glyphCoverage(vUv) : roundedRectangleCoverage(vLocal, vShape, vBorder);
    outColor = vec4(vColor.rgb, alpha * coverage);
}
