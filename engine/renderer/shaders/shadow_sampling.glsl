// Needs uniform_data.glsl; the shadow map is set 1 binding 0 (comparison sampler).
layout(set = 1, binding = 0) uniform sampler2DShadow shadowMap;

// 1 lit, 0 in shadow; `normal` is the unit surface normal.
//
// Biases: the sample point moves along the normal by the normal offset (more on surfaces turned away
// from the sun, where acne starts), and the compared depth drops by the constant bias plus the slope
// bias times the slope of the surface as seen from the sun, the slope capped at shadowOffsets.z (10).
// Four taps half a texel apart soften the edge; the last tenth of the box on every side fades to lit
// so the map's border never shows as a line.
float sunVisibility(vec3 worldPosition, vec3 normal)
{
    if (u.shadowCompare.w < 0.5) {
        return 1.0;
    }
    vec3 sunDirection = dot(u.sunDirection, u.sunDirection) > 1e-8 ? normalize(u.sunDirection) : vec3(0.0, 1.0, 0.0);
    float cosine = clamp(dot(normal, sunDirection), 0.0, 1.0);
    vec3 offsetPosition = worldPosition + normal * (u.shadowOffsets.x * (1.0 - 0.5 * cosine));
    vec4 clip = u.lightSpace * vec4(offsetPosition, 1.0);
    vec3 ndc = clip.xyz / clip.w;
    vec2 uv = ndc.xy * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))) || ndc.z > 1.0 || ndc.z < 0.0) {
        return 1.0;
    }
    float slope = min(sqrt(max(1.0 - cosine * cosine, 0.0)) / max(cosine, 1e-4), u.shadowOffsets.z);
    float depth = ndc.z - u.shadowCompare.x - u.shadowOffsets.y * slope;
    float texel = u.shadowCompare.z;
    float lit = 0.25 * (texture(shadowMap, vec3(uv + vec2(-0.5, -0.5) * texel, depth)) +
                        texture(shadowMap, vec3(uv + vec2(0.5, -0.5) * texel, depth)) +
                        texture(shadowMap, vec3(uv + vec2(-0.5, 0.5) * texel, depth)) +
                        texture(shadowMap, vec3(uv + vec2(0.5, 0.5) * texel, depth)));
    vec2 edge = min(uv, 1.0 - uv);
    float border = clamp(min(edge.x, edge.y) * u.shadowOffsets.z, 0.0, 1.0);
    return mix(1.0, lit, border);
}

// What the debug views show instead of the shaded colour, or a negative alpha for the normal view:
// 1 the sun's visibility as grey, 2 green inside the shadow box and red outside it.
vec4 shadowDebugColor(vec3 worldPosition, float visibility)
{
    int mode = int(u.shadowCompare.y + 0.5);
    if (mode == 1) {
        return vec4(vec3(visibility), 1.0);
    }
    if (mode == 2) {
        vec4 clip = u.lightSpace * vec4(worldPosition, 1.0);
        vec3 ndc = clip.xyz / clip.w;
        bool inside = all(lessThanEqual(abs(ndc.xy), vec2(1.0))) && ndc.z >= 0.0 && ndc.z <= 1.0;
        return inside ? vec4(0.1, 0.8, 0.1, 1.0) : vec4(0.8, 0.1, 0.1, 1.0);
    }
    return vec4(0.0, 0.0, 0.0, -1.0);
}
