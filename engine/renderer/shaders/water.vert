#version 450
#extension GL_GOOGLE_include_directive : require
#define VERTEX_SHADER_SIDE
#include "uniform_data.glsl"
#include "mesh_vertex.glsl"
#include "scene_varyings.glsl"
#include "colour_space.glsl"

// Three waves and two chops from the water settings (amplitude, frequency, speed).
float waveHeight(vec2 p, float t)
{
    float h = 0.0;
    h += u.water[0].x * sin(dot(p, vec2(1.0, 0.3)) * u.water[0].y + t * u.water[0].z);
    h += u.water[1].x * sin(dot(p, vec2(-0.4, 1.0)) * u.water[1].y + t * u.water[1].z);
    h += u.water[2].x * sin(dot(p, vec2(0.7, -0.7)) * u.water[2].y + t * u.water[2].z);
    h += u.water[3].x * sin(dot(p, vec2(0.2, 1.0)) * u.water[3].y + t * u.water[3].z);
    h += u.water[4].x * sin(dot(p, vec2(1.0, -0.5)) * u.water[4].y + t * u.water[4].z);
    return h;
}

void main()
{
    mat4 model = u.models[min(gl_InstanceIndex, MAX_INSTANCES - 1)];
    vec4 world = model * vec4(inPosition, 1.0);
    float t = u.timeAndWeather.x;
    world.y += waveHeight(world.xz, t);
    float e = 0.5;
    float dx = waveHeight(world.xz + vec2(e, 0.0), t) - waveHeight(world.xz - vec2(e, 0.0), t);
    float dz = waveHeight(world.xz + vec2(0.0, e), t) - waveHeight(world.xz - vec2(0.0, e), t);
    vWorldPosition = world.xyz;
    vNormal = normalize(vec3(-dx, 2.0 * e, -dz));
    vUv = inUv;
    vColor = linearToDisplay(inColor);
    gl_Position = u.viewProjection * world;
    vViewDepth = gl_Position.w;
}
