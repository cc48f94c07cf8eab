// Needs uniform_data.glsl; the shadow map is set 1 binding 0 (comparison sampler).
layout(set = 1, binding = 0) uniform sampler2DShadow shadowMap;

// 1 lit, 0 in shadow. Outside the map counts as lit.
float sunVisibility(vec3 worldPosition, vec3 normal)
{
    if (u.shadowCompare.w < 0.5) {
        return 1.0;
    }
    vec3 offsetPosition = worldPosition + normal * u.shadowOffsets.x;
    vec4 clip = u.lightSpace * vec4(offsetPosition, 1.0);
    vec3 ndc = clip.xyz / clip.w;
    vec2 uv = ndc.xy * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))) || ndc.z > 1.0) {
        return 1.0;
    }
    float depth = ndc.z - u.shadowCompare.x - u.shadowOffsets.y;
    return texture(shadowMap, vec3(uv, depth));
}
