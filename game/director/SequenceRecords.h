#pragma once

#include "engine/core/Math.h"
#include "game/director/ShotRecords.h"
#include "game/director/WorldIds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The director's sequence: output format, run-wide switches, watermark and shots. Plain values that
// only the director mode changes.
namespace vendrel::quoravel::director {

struct OutputFormat {
    int32_t width = 1920; // output pixels; frames are rendered at width x supersample
    int32_t height = 1080;
    int32_t fps = 60;
    int32_t supersample = 1;
    int32_t subframes = 1;          // rendered sub-frames blended into one output frame
    float shutterDegrees = 180.0f;  // share of the sub-frames blended, in degrees of 360
    float letterbox = 0.0f;         // picture aspect inside black bars; 0 or less: no bars
};

struct WatermarkSpec {
    std::string image; // empty: no watermark
    float height = 0.08f;  // fraction of the output height
    float margin = 0.028f; // from the right edge and the top bar, fraction of the output height
    float opacity = 0.6f;
};

enum class Easing : int32_t {
    Linear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
};

struct Shot {
    std::string name;
    std::optional<shared::TownId> town; // none: stay in the town on screen
    float duration = 3.0f;              // seconds of output time
    float preroll = 0.0f;               // seconds run before the first output frame
    bool anchorPlayer = false;
    float heading = 0.0f; // degrees
    std::optional<core::Vec3> playerStart;
    Easing easing = Easing::Linear;
    std::vector<CameraKeyframe> keyframes;
    std::optional<float> timeOfDay;
    std::optional<float> timeOfDayTo;
    std::optional<float> weather;
    std::optional<int32_t> rainDrops;
    float rainRadius = 14.0f;
    std::vector<float> lightningAt;
    float timeScale = 1.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    float handheld = 0.0f; // degrees of camera shake
    std::vector<ShotCue> cues;
    // Engaged (even empty) when the shot names its herds; empty optional keeps the previous animals.
    std::optional<std::vector<HerdSpec>> herds;
    ShotTransition transition;
    float exposure = 1.0f;
    std::vector<TitleSpec> titles;
    std::vector<SoundCue> sounds;
    bool hidesWatermark = false;
};

struct Sequence {
    OutputFormat output;
    std::optional<int32_t> colorGradePreset;
    bool playerAura = true;
    float settleSeconds = 2.0f;
    bool npcs = true;
    float loudness = -14.0f;
    WatermarkSpec watermark;
    std::string titleFont = "assets/fonts/NotoSans-Regular.ttf";
    std::vector<Shot> shots; // a parsed sequence has at least one
};

// `sequence` is meaningful only when `ok`; `error` is empty exactly then.
struct SequenceLoadResult {
    bool ok = false;
    std::string error;
    Sequence sequence;
};

// The director's environment, read once at start-up.
struct LaunchRequest {
    std::string sequencePath;    // QUORAVEL_DIRECTOR_SEQUENCE
    std::string outputPath;      // QUORAVEL_DIRECTOR_OUTPUT; empty: preview only
    std::string keyframeLogPath; // QUORAVEL_DIRECTOR_KEYFRAME_LOG
    std::string soundtrackPath;  // QUORAVEL_DIRECTOR_SOUNDTRACK
    bool scout = false;          // QUORAVEL_DIRECTOR_SCOUT set and not empty
    bool offline = false;        // QUORAVEL_DIRECTOR_OFFLINE set and not empty
    int32_t jobs = 1;            // QUORAVEL_DIRECTOR_JOBS, at least 1
    int32_t job = 0;             // QUORAVEL_DIRECTOR_JOB, at least 0
};

} // namespace vendrel::quoravel::director
