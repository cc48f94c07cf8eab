#pragma once

#include "engine/core/Math.h"
#include "game/director/WorldIds.h"
#include "game/profiles/SkillId.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The records a shot's arrays are read into: camera path, player cues, herds, the transition from the
// previous shot, titles and soundtrack sounds. Plain copyable values.
namespace vendrel::quoravel::director {

namespace detail {
// Characters that would change the meaning of a filter text: a path or colour holding any of them is
// refused when the sequence is read. In order: ' " \ : , ; [ ] %.
inline constexpr std::string_view kFfmpegUnsafeChars{"'\"\\:,;[]%", 9};

inline bool ffmpegCanTake(std::string_view text)
{
    return text.find_first_of(kFfmpegUnsafeChars) == std::string_view::npos;
}
} // namespace detail

// One point of the camera path. `t` is the position on the shot's eased progress (0 start, 1 end);
// positions are world coordinates, or player offsets turned by the heading in an anchored shot.
struct CameraKeyframe {
    float t = 0.0f;
    core::Vec3 position;
    core::Vec3 lookAt;
    float fov = 45.0f; // degrees
};

// A timed action of the player, in seconds of shot time.
struct ShotCue {
    float at = 0.0f;
    float hold = 0.0f;      // seconds the key stays held after `at`
    bool hasMoveTo = false; // "moveTo" present, whatever its type
    core::Vec3 moveTo;
    std::optional<float> face; // degrees added to the shot's heading
    combat::SkillId skill{};   // 0: no skill
    std::optional<float> lightIntensity;
    std::optional<float> lightRange;
    int32_t key = -1; // input key code held from `at` to `at` + `hold`; -1 none
};

struct HerdSpec {
    shared::AnimalSpecies species = shared::AnimalSpecies::Rooster;
    int32_t count = 8;
    core::Vec3 center;
    float spread = 5.0f;
    bool ring = false; // animals on a circle of radius `spread` instead of filling the disc
    core::Vec3 chargeTo;
    float speed = 5.0f;
    float scale = 1.0f;
};

enum class TransitionType : int32_t {
    Cut = 0,
    Dissolve = 1,
    Whip = 2,
    Flash = 3,
};

struct ShotTransition {
    TransitionType type = TransitionType::Cut;
    float seconds = 0.0f;
    bool leftward = true; // a whip slides the pictures left unless the direction is "right"
};

// A text overlay; times in seconds from the shot's start on the output timeline, placement and size as
// fractions of the video.
struct TitleSpec {
    std::string text;
    float at = 0.0f;
    float duration = 2.0f;
    float fadeIn = 0.4f;
    float fadeOut = 0.4f;
    float x = 0.5f;
    float y = 0.5f;
    float size = 0.06f;
    int32_t spacing = 0; // spaces between letters
    std::string color = "white";
    std::string glow;  // empty: drop shadow instead of a glow
    float rise = 0.0f; // in font sizes
    std::string font;  // empty: the sequence's title font
};

// One sound of the soundtrack.
struct SoundCue {
    std::string file;
    float at = 0.0f;
    float from = 0.0f; // seconds into the file
    std::optional<float> duration;
    float gain = 0.0f; // decibels
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    bool loop = false;
    float rate = 1.0f;
    float lowpass = 0.0f; // hertz; 0 or less: none
    int32_t repeat = 1;
    float every = 0.0f;
    float scatter = 0.0f;
    float gainScatter = 0.0f;
};

} // namespace vendrel::quoravel::director
