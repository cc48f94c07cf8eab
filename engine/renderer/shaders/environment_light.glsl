// Needs uniform_data.glsl. The light of the time of day and the weather: how strong and what colour the
// sun is, the sky and ground ambient, and the sky itself. The sun keeps the tuned direction, which the
// shadow map is cast from; only its strength and colour follow the day. Time of day: 0 midnight,
// 0.25 sunrise, 0.5 noon, 0.75 sunset. The block's fourth environment float is the lightning flash.

const vec3 kLumaWeights = vec3(0.2126, 0.7152, 0.0722);
// Up-facing ambient per unit of the ambient base level (the default 3.5 gives 0.7 at noon).
const float kAmbientPerBaseLevel = 0.2;
// How much of the grade's ambient factor base adds to the ambient level.
const float kAmbientPerFactorBase = 0.5;
// The block's intensity of the default tuned sun (3.075 x 3): a coupled ambient is unchanged under it.
const float kDefaultSunBlockIntensity = 9.225;

// -1 at midnight, 0 at sunrise and sunset, 1 at noon.
float sunHeightOfDay()
{
    return sin((fract(u.timeAndWeather.y) - 0.25) * 6.2831853);
}

// 1 by day, 0 by night, with a short twilight around sunrise and sunset.
float daylightAt(float sunHeight)
{
    return smoothstep(-0.15, 0.3, sunHeight);
}

// 1 around sunrise and sunset, when the light turns warm.
float twilightAt(float sunHeight)
{
    return 1.0 - smoothstep(0.0, 0.4, abs(sunHeight + 0.05));
}

float weatherLevel()
{
    return clamp(u.timeAndWeather.z, 0.0, 1.0);
}

float lightningFlashLevel()
{
    return clamp(u.timeAndWeather.w, 0.0, 1.0);
}

// The rain level of the weather, as the rain streaks and the rain sound take it.
float rainLevelOfWeather()
{
    return clamp((weatherLevel() - 0.33) / 0.42, 0.0, 1.0);
}

// The frame's light, the same for every pixel: computed once per shader invocation.
struct EnvironmentLight {
    vec3 direct;        // the sun (or the moon) on a surface facing it
    vec3 skyAmbient;    // ambient on an up-facing surface
    vec3 groundAmbient; // ambient on a down-facing surface
    vec3 flash;         // a lightning flash, from every side
};

// The block's sun is pre-scaled (colour x 1.5, intensity x 3); its hue is kept at half strength so a
// strongly tinted sun still shows the colours of what it lights, and turns warm around sunrise and
// sunset. At night a dim, cool moonlight comes from the same direction. The ambient is driven by the
// shadow settings' ambient base level, with the grade's ambient factor base adding to it, optionally
// coupled to the sun's intensity; dimmer and bluer at night. Bad weather dims the sun and greys and
// dims the ambient.
EnvironmentLight environmentLight()
{
    float height = sunHeightOfDay();
    float day = daylightAt(height);
    float twilight = twilightAt(height);
    float weather = weatherLevel();
    EnvironmentLight env;

    vec3 sun = u.sunColor * u.sunIntensity * 0.3;
    float level = dot(sun, kLumaWeights);
    sun = mix(vec3(level), sun, 0.5);
    sun = mix(sun, sun * vec3(1.25, 0.85, 0.6), twilight);
    vec3 moon = vec3(0.55, 0.65, 1.0) * max(level, 0.2) * 0.3;
    env.direct = mix(moon, sun, day) * (1.0 - 0.7 * weather);

    float ambient = max(u.ambient.x, 0.0) * kAmbientPerBaseLevel + max(u.ambientFactorBase, 0.0) * kAmbientPerFactorBase;
    ambient *= mix(1.0, u.sunIntensity / kDefaultSunBlockIntensity, clamp(u.ambient.y, 0.0, 1.0));
    ambient *= 1.0 - 0.3 * weather;
    vec3 sky = mix(vec3(0.22, 0.28, 0.5), vec3(0.75, 0.85, 1.0), day);
    sky = mix(sky, sky * vec3(1.15, 0.9, 0.75), twilight * day) * ambient;
    vec3 ground = mix(vec3(0.1, 0.1, 0.14), vec3(0.45, 0.42, 0.38), day) * ambient;
    env.skyAmbient = mix(sky, vec3(dot(sky, kLumaWeights)), 0.6 * weather);
    env.groundAmbient = mix(ground, vec3(dot(ground, kLumaWeights)), 0.6 * weather);
    env.flash = vec3(0.85, 0.9, 1.0) * (0.6 * lightningFlashLevel());
    return env;
}

// The ambient on a surface with unit normal `normal`: sky from above, ground from below.
vec3 ambientFor(EnvironmentLight env, vec3 normal)
{
    return mix(env.groundAmbient, env.skyAmbient, normal.y * 0.5 + 0.5) + env.flash;
}

// The sky image as the time of day and the weather show it: a dark blue night, a warm horizon at
// sunrise and sunset, a dull grey overcast in a storm, and the whole sky lit by a lightning flash.
// `view` is the unit direction from the eye.
vec3 environmentSky(vec3 skyImage, vec3 view)
{
    float height = sunHeightOfDay();
    float day = daylightAt(height);
    vec3 night = skyImage * vec3(0.1, 0.12, 0.22) + vec3(0.01, 0.015, 0.04);
    vec3 sky = mix(night, skyImage, day);
    float horizon = 1.0 - clamp(view.y * 2.5, 0.0, 1.0);
    sky = mix(sky, sky * vec3(1.3, 0.8, 0.6) + vec3(0.06, 0.02, 0.0), twilightAt(height) * day * horizon);
    float weather = weatherLevel();
    vec3 overcast = vec3(dot(sky, kLumaWeights)) * vec3(0.86, 0.9, 0.95) * 0.7;
    sky = mix(sky, overcast, 0.85 * weather);
    return sky + vec3(0.75, 0.8, 0.95) * (0.45 * lightningFlashLevel());
}
