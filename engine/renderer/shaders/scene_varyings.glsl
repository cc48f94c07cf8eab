// What the scene vertex shaders hand to their fragment shaders.
#ifdef VERTEX_SHADER_SIDE
#define VARYING out
#else
#define VARYING in
#endif
layout(location = 0) VARYING vec3 vWorldPosition;
layout(location = 1) VARYING vec3 vNormal;
layout(location = 2) VARYING vec2 vUv;
layout(location = 3) VARYING vec3 vColor;
layout(location = 4) VARYING float vViewDepth;
