// The 88-byte engine vertex at binding 0.
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in vec3 inColor;
layout(location = 4) in vec3 inTangent;
layout(location = 5) in vec4 inJoints; // joint numbers stored as floats
layout(location = 6) in vec4 inWeights;
