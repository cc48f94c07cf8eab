/*
 * Maps weather intensity to a wind strength that rises smoothly and levels off below 0.5.
 */
#include "game/effects/WindStrength.h"

namespace vendrel::quoravel {

float windStrengthForWeather(float weatherIntensity)
{
    // At intensity 0.5: gust 5.1667, w 2.669, strength about 0.364.
    const float gust = (12.5f * weatherIntensity + 1.5f) / 1.5f;
    const float w = 0.1f * gust * gust;
    return 0.5f * w / (w + 1.0f);
}

} // namespace vendrel::quoravel
