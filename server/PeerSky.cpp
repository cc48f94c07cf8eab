#include "server/PeerWorldInternal.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel::peer {

using namespace world;

void PeerWorld::advanceEnvironment(float dt) {
    if (options.stillSky) {
        return;
    }
    // The clients stop their own sky once the peer speaks, so the day is long and every change gradual.
    sky.timeOfDay = float(std::fmod(double(sky.timeOfDay) + double(dt) / options.daySeconds, 1.0));
    sky.spellLeft -= dt;
    if (sky.spellLeft <= 0.0f) {
        // Rain comes out of a clear sky and a storm out of rain, each clearing the way it came.
        const float roll = random01();
        switch (sky.spell) {
        case WeatherSpell::Clear: sky.spell = roll < 0.6f ? WeatherSpell::Rain : WeatherSpell::Clear; break;
        case WeatherSpell::Rain: sky.spell = roll < 0.35f ? WeatherSpell::Storm : WeatherSpell::Clear; break;
        case WeatherSpell::Storm: sky.spell = WeatherSpell::Rain; break;
        }
        const float r = random01();
        switch (sky.spell) {
        case WeatherSpell::Clear:
            sky.spellLeft = 240.0f + 360.0f * r;
            sky.weatherTarget = 0.05f + 0.2f * random01();
            break;
        case WeatherSpell::Rain:
            sky.spellLeft = 120.0f + 180.0f * r;
            sky.weatherTarget = 0.42f + 0.18f * random01();
            break;
        case WeatherSpell::Storm:
            sky.spellLeft = 120.0f + 120.0f * r;
            sky.weatherTarget = 0.95f;
            break;
        }
    }
    // Eased at a fixed pace, never a jump: a spell's change takes a minute or two to show.
    const float step = kWeatherChangePerSecond * dt;
    sky.weather = std::clamp(sky.weather + std::clamp(sky.weatherTarget - sky.weather, -step, step), 0.0f, 1.0f);
    sky.lightning = std::max(sky.lightning - 4.0f * dt, 0.0f);
    if (sky.weather > kStormWeather) {
        sky.lightningTimer -= dt;
        if (sky.lightningTimer <= 0.0f) {
            sky.lightning = 1.0f;
            sky.lightningTimer = 8.0f + 12.0f * random01();
        }
    } else {
        sky.lightningTimer = 4.0f;
    }
}

} // namespace vendrel::quoravel::peer
