#version 450
// Set 0 per frame, set 1 one texture (or, with SET1_UNIFORM, a second uniform block), set 2 a material
// (detail normal as a separate image and sampler unless NO_DETAIL), set 3 a cluster group.
layout(set = 0, binding = 0) uniform Frame { mat4 viewProjection; vec4 tint; } frame;
#ifdef SET1_UNIFORM
layout(set = 1, binding = 0) uniform Extra { vec4 scale; } extra;
#else
layout(set = 1, binding = 0) uniform sampler2D image;
#endif
layout(set = 2, binding = 0) uniform sampler2D diffuseMap;
layout(set = 2, binding = 2) uniform sampler2D normalMap;
layout(set = 2, binding = 4) uniform sampler2D roughnessMap;
#ifndef NO_DETAIL
layout(set = 2, binding = 6) uniform texture2D detailImage;
layout(set = 2, binding = 7) uniform sampler detailSampler;
#endif
layout(set = 3, binding = 0) uniform ClusterParams { vec4 grid; } clusterParams;
layout(set = 3, binding = 1) readonly buffer Lights { vec4 lights[]; };
layout(set = 3, binding = 2) readonly buffer Grid { uint counts[]; };
layout(set = 3, binding = 3) readonly buffer Bounds { vec4 bounds[]; };
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 colour;
void main()
{
    vec4 c = frame.tint * clusterParams.grid + lights[0] + bounds[0] + vec4(float(counts[0]));
#ifdef SET1_UNIFORM
    c *= extra.scale;
#else
    c *= texture(image, uv);
#endif
    c *= texture(diffuseMap, uv) + texture(normalMap, uv) + texture(roughnessMap, uv);
#ifndef NO_DETAIL
    c += texture(sampler2D(detailImage, detailSampler), uv);
#endif
    colour = c;
}
