#pragma once

#include <algorithm>

namespace vendrel::audio {

// A linear level change over a span of played time; the level holds once the span is over.
class FadeRamp {
public:
    // A negative startLevel starts from the current level.
    void begin(float startLevel, float endLevel, double seconds)
    {
        from = startLevel < 0.0f ? current : startLevel;
        to = endLevel;
        length = seconds > 0.0 ? seconds : 0.0;
        elapsed = 0.0;
        current = length > 0.0 ? from : to;
    }

    void advance(double seconds)
    {
        if (!active() || !(seconds > 0.0)) {
            return;
        }
        elapsed = std::min(length, elapsed + seconds);
        const double t = elapsed / length;
        current = static_cast<float>(from + (to - from) * t);
    }

    bool active() const { return length > 0.0 && elapsed < length; }
    float level() const { return current; }

private:
    float from = 1.0f;
    float to = 1.0f;
    float current = 1.0f;
    double length = 0.0;
    double elapsed = 0.0;
};

// Gain handed to the output: volume x fade x engine gain, never negative or non-finite.
inline float effectiveGain(float volume, float fadeLevel, float engineGain)
{
    const float g = volume * fadeLevel * engineGain;
    return (g > 0.0f && g < 1e6f) ? g : 0.0f;
}

} // namespace vendrel::audio
