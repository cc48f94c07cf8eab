// The per-entity block of every scene shader (C++: engine/renderer/UniformData.h), std140.
layout(set = 0, binding = 0, std140) uniform UniformData {
    mat4 viewProjection;
    mat4 lightSpace;
    vec3 cameraPosition;
    float ambientFactorBase;
    vec3 sunDirection;
    float ambientShadowFloor;
    vec3 sunColor;
    float sunIntensity;
    vec4 timeAndWeather; // elapsed seconds, time of day, weather intensity, fourth float (the game: lightning flash)
    mat4 models[MAX_INSTANCES];
    mat4 joints[70];
    uint skinned;
    float fadeStartDistance;
    float fadeEndDistance;
    uint shaderFlag;
    float themeShading;
    float reserved0a;
    float reserved0b;
    float reserved0c;
    vec4 water[7];
    vec4 ambient;       // base level, sun coupling, occlusion floor, direct occlusion strength
    vec4 shadowCompare; // compare bias, debug view mode, texel size, casting enabled
    vec4 shadowOffsets; // normal offset, slope bias, 10, shader param
    vec4 playerFocus;
    float playerFocusHeight;
    float reserved1a;
    float reserved1b;
    float reserved1c;
} u;
