// Clustered point lights (C++: engine/renderer/ClusterTypes.h).
struct LightData {
    vec3 position;
    float range;
    vec3 color;
    float intensity;
};

struct ClusterAABB {
    vec4 minPoint;
    vec4 maxPoint;
};

struct ClusterLightList {
    uint count;
    uint lightIndices[MAX_LIGHTS_PER_CLUSTER];
};

#define CLUSTER_PARAMS_MEMBERS \
    float screenWidth;         \
    float screenHeight;        \
    float nearPlane;           \
    float farPlane;            \
    uint tilesX;               \
    uint tilesY;               \
    uint zSlices;              \
    uint lightCount;           \
    float logDepthScale;       \
    float logDepthBias;        \
    float tanHalfFovY;         \
    float aspect;              \
    mat4 view;
