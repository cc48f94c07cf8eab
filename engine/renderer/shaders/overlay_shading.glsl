// Coverage of the UI quad kinds. Glyphs: the atlas's signed distance (0.5 on the outline).
// Rectangles, circles and round-capped lines: a rounded rectangle of vShape.xy pixels with corner
// radius |vShape.z|, optionally only a frame of vBorder pixels. Sprites (marker -2000 or -4000)
// sample their own texture at vLocal.

layout(set = 2, binding = 0) uniform texture2D glyphAtlas;
layout(set = 2, binding = 1) uniform sampler glyphSampler;

const float kSpriteMarkerDefault = -2000.0;
const float kSpriteMarkerAlphaSource1 = -4000.0;

float glyphCoverage(vec2 uv)
{
    float distance = texture(sampler2D(glyphAtlas, glyphSampler), uv).a;
    float width = max(fwidth(distance), 0.0001);
    return smoothstep(0.5 - width, 0.5 + width, distance);
}

float roundedRectangleCoverage(vec2 local, vec3 shape, float border)
{
    vec2 size = max(shape.xy, vec2(0.0));
    vec2 halfSize = 0.5 * size;
    float radius = min(abs(shape.z), min(halfSize.x, halfSize.y));
    vec2 q = abs(local * size - halfSize) - (halfSize - vec2(radius));
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - radius; // pixels, negative inside
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    if (border > 0.0) {
        coverage *= clamp(d + border + 0.5, 0.0, 1.0);
    }
    return coverage;
}

bool isGlyph(vec3 shape) { return shape == vec3(0.0); }

bool isSprite(vec3 shape) { return shape.z == kSpriteMarkerDefault || shape.z == kSpriteMarkerAlphaSource1; }
