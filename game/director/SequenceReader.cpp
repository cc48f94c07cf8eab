/*
 * Turns a sequence file's JSON into a checked Sequence and derives output timing from it.
 * parseSequence reads and checks the output format before anything else, because the later
 * transition check converts seconds into frames at its fps. Each shot then goes through
 * detail::readShot, and the first error ends the parse. The watermark, font and transition fit are
 * checked last. shotStartSeconds works on an already parsed Sequence, and readLaunchRequest works
 * on environment lookups alone.
 */
#include "game/director/SequenceReader.h"

#include "game/director/ShotReaders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace vendrel::quoravel::director {

namespace json_io = profiles::json_io;

namespace {

// The longest dissolve, whip or flash that transitionFitError accepts, counted in output frames.
constexpr int kMaxTransitionFrames = 12;

// Leads every per-shot error so that the message names the shot.
std::string shotPrefix(const Shot& shot)
{
    return "shot '" + shot.name + "'";
}

// A missing or non-object "output" member leaves every field as the caller passed it in.
void readOutput(const detail::Json& root, OutputFormat& output)
{
    const detail::Json* object = json_io::findMember(root, "output");
    if (object == nullptr || !object->is_object()) {
        return;
    }
    json_io::readInt(*object, "width", output.width);
    json_io::readInt(*object, "height", output.height);
    json_io::readInt(*object, "fps", output.fps);
    json_io::readInt(*object, "supersample", output.supersample);
    json_io::readInt(*object, "subframes", output.subframes);
    json_io::readFloat(*object, "shutterDegrees", output.shutterDegrees);
    json_io::readFloat(*object, "letterbox", output.letterbox);
}

std::string outputError(const OutputFormat& output)
{
    // For example, 1920 passes and 1921 fails. shutterDegrees and letterbox are not checked here.
    const auto evenAndPositive = [](int32_t v) { return v >= 1 && v % 2 == 0; };
    if (!evenAndPositive(output.width) || !evenAndPositive(output.height)) {
        return "output width and height must be even numbers above zero";
    }
    if (output.fps < 1 || output.supersample < 1 || output.subframes < 1) {
        return "output fps, supersample and subframes must be above zero";
    }
    return {};
}

// Frames of a transition at the output rate, kept in float so that no length overflows an integer.
float transitionFrames(const Shot& shot, int32_t fps)
{
    // Rounds half up. At 60 fps, 0.25 s gives 15.0 + 0.5, truncated to 15 frames, and 0.005 s
    // gives 0.3 + 0.5, truncated to 0. In a parsed sequence readTransition has already rejected
    // negative seconds.
    return std::trunc(static_cast<float>(fps) * shot.transition.seconds + 0.5f);
}

// The leading decimal integer of a variable's value (optional sign), 0 when it starts with none;
// values beyond the i32 range are clamped.
int32_t leadingInteger(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    // strtoll stops at the first non-digit, so "8x" gives 8 and "x8" gives 0. An out-of-range
    // value saturates at the long long limit, and the clamp then brings it to the i32 limit.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

} // namespace

namespace detail {

std::string readShot(const Json& object, Shot& shot)
{
    // The name is read before anything can fail, so every later error built with shotPrefix names
    // the shot.
    json_io::readString(object, "name", shot.name);

    std::string town;
    json_io::readString(object, "town", town);
    // The name must match a kTownNames entry exactly. A missing key or an empty string leaves town
    // unset.
    if (!town.empty()) {
        const auto row = std::find_if(std::begin(kTownNames), std::end(kTownNames),
                                      [&](const TownName& r) { return town == r.name; });
        if (row == std::end(kTownNames)) {
            return "unknown town '" + town + "'";
        }
        shot.town = row->town;
    }

    std::string anchor;
    json_io::readString(object, "anchor", anchor);
    // Any value other than "player" leaves anchorPlayer false. An unknown or missing easing keeps
    // the shot's default.
    shot.anchorPlayer = anchor == "player";
    std::string easing;
    json_io::readString(object, "easing", easing);
    if (easing == "easeIn") {
        shot.easing = Easing::EaseIn;
    } else if (easing == "easeOut") {
        shot.easing = Easing::EaseOut;
    } else if (easing == "easeInOut") {
        shot.easing = Easing::EaseInOut;
    }

    json_io::readFloat(object, "duration", shot.duration);
    json_io::readFloat(object, "preroll", shot.preroll);
    json_io::readFloat(object, "heading", shot.heading);
    // Engaged only when the key exists, so an absent playerStart leaves the player where it is.
    if (json_io::findMember(object, "playerStart") != nullptr) {
        core::Vec3 start;
        json_io::readVec3(object, "playerStart", start);
        shot.playerStart = start;
    }

    json_io::readFloat(object, "timeScale", shot.timeScale);
    json_io::readFloat(object, "fadeIn", shot.fadeIn);
    json_io::readFloat(object, "fadeOut", shot.fadeOut);
    json_io::readFloat(object, "handheld", shot.handheld);
    shot.timeOfDay = readOptionalFloat(object, "timeOfDay");
    shot.weather = readOptionalFloat(object, "weather");
    shot.timeOfDayTo = readOptionalFloat(object, "timeOfDayTo");

    const Json* rain = json_io::findMember(object, "rain");
    if (rain != nullptr && rain->is_object()) {
        int drops = 0;
        json_io::readInt(*rain, "drops", drops);
        json_io::readFloat(*rain, "radius", shot.rainRadius);
        // Written as !(x > 0) so that a NaN radius is refused as well.
        if (drops < 1 || !(shot.rainRadius > 0.0f)) {
            return shotPrefix(shot) + ": rain needs drops and a radius above zero";
        }
        shot.rainDrops = drops;
    }

    const Json* lightning = json_io::findMember(object, "lightningAt");
    if (lightning != nullptr && lightning->is_array()) {
        // Elements that are not numbers are skipped without an error.
        for (const Json& element : *lightning) {
            if (element.is_number()) {
                // Clamped like every other number key: a double beyond the f32 range cannot be narrowed.
                const double value = element.get<double>();
                const double limit = std::numeric_limits<float>::max();
                shot.lightningAt.push_back(static_cast<float>(std::clamp(value, -limit, limit)));
            }
        }
    }

    // Keyframes and the orbit both feed shot.keyframes. The emptiness check below runs after all
    // the readers, so either source satisfies it.
    readCameraPath(object, shot);
    readCues(object, shot);
    if (std::string error = readHerds(object, shot); !error.empty()) {
        return shotPrefix(shot) + ": " + error;
    }
    json_io::readFloat(object, "exposure", shot.exposure);
    json_io::readBool(object, "hidesWatermark", shot.hidesWatermark);
    if (std::string error = readTransition(object, shot); !error.empty()) {
        return shotPrefix(shot) + ": " + error;
    }
    if (std::string error = readTitles(object, shot); !error.empty()) {
        return shotPrefix(shot) + ": " + error;
    }
    if (std::string error = readSounds(object, shot); !error.empty()) {
        return shotPrefix(shot) + ": " + error;
    }

    if (shot.keyframes.empty()) {
        return shotPrefix(shot) + " has neither keyframes nor an orbit";
    }
    // As with timeScale below, the negated form also refuses NaN.
    if (!(shot.duration > 0.0f)) {
        return shotPrefix(shot) + " needs a duration above zero";
    }
    if (shot.preroll < 0.0f) {
        return shotPrefix(shot) + " has a negative preroll";
    }
    if (!(shot.timeScale > 0.0f)) {
        return shotPrefix(shot) + " needs a timeScale above zero";
    }
    return {};
}

// A non-cut transition on shot i blends from shot i-1 into shot i. It therefore needs a
// predecessor, at most kMaxTransitionFrames frames, and fewer frames than the shorter shot holds.
// For example, at 60 fps a 0.1 s shot before a 6-frame dissolve fails, because 6 >= 0.1 * 60.
std::string transitionFitError(const Sequence& sequence)
{
    const int32_t fps = sequence.output.fps;
    for (std::size_t i = 0; i < sequence.shots.size(); ++i) {
        const Shot& shot = sequence.shots[i];
        if (shot.transition.type == TransitionType::Cut) {
            continue;
        }
        const float frames = transitionFrames(shot, fps);
        // A transition that rounds to zero frames, such as 0.005 s at 60 fps, is treated like a
        // cut and needs no neighbour.
        if (frames == 0.0f) {
            continue;
        }
        const std::string prefix = shotPrefix(shot) + ": its transition";
        if (i == 0) {
            return prefix + " has no shot before it";
        }
        // For example, 0.25 s at 60 fps rounds to 15 frames and fails here.
        if (frames > static_cast<float>(kMaxTransitionFrames)) {
            return prefix + " is longer than " + std::to_string(kMaxTransitionFrames) + " frames";
        }
        const float shorter = std::min(sequence.shots[i - 1].duration, shot.duration);
        if (frames >= shorter * static_cast<float>(fps)) {
            return prefix + " is as long as one of the shots it joins";
        }
    }
    return {};
}

} // namespace detail

SequenceLoadResult loadSequenceFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file) {
        SequenceLoadResult result;
        result.error = "cannot open " + path;
        return result;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return parseSequence(text);
}

SequenceLoadResult parseSequence(const std::string& text)
{
    SequenceLoadResult result;
    Sequence& sequence = result.sequence;

    // A document that does not parse, or whose root is an array or a scalar, is refused as a
    // whole.
    const detail::Json root = json_io::parseDocument(text);
    if (root.is_discarded() || !root.is_object()) {
        result.error = "not a JSON object";
        return result;
    }

    readOutput(root, sequence.output);
    // Checked before the shots, since transitionFitError and shotStartSeconds rely on fps being at
    // least 1.
    if (result.error = outputError(sequence.output); !result.error.empty()) {
        return result;
    }

    // Engaged whenever the key exists.
    if (const detail::Json* preset = json_io::findMember(root, "colorGradePreset"); preset != nullptr) {
        int value = 0;
        json_io::readInt(root, "colorGradePreset", value);
        sequence.colorGradePreset = value;
    }
    json_io::readFloat(root, "settleSeconds", sequence.settleSeconds);
    json_io::readBool(root, "playerAura", sequence.playerAura);
    json_io::readBool(root, "npcs", sequence.npcs);

    const detail::Json* shots = json_io::findMember(root, "shots");
    // An empty array is refused too, which keeps the rule that a parsed sequence has at least one
    // shot.
    if (shots == nullptr || !shots->is_array() || shots->empty()) {
        result.error = "no shots";
        return result;
    }
    // The first shot that fails ends the parse. ok stays false, and the shots read so far remain
    // in result.sequence.
    for (const detail::Json& element : *shots) {
        Shot shot;
        if (result.error = detail::readShot(element, shot); !result.error.empty()) {
            return result;
        }
        sequence.shots.push_back(std::move(shot));
    }

    json_io::readString(root, "titleFont", sequence.titleFont);
    json_io::readFloat(root, "loudness", sequence.loudness);

    const detail::Json* watermark = json_io::findMember(root, "watermark");
    // Checked only when a watermark object is given. The default WatermarkSpec is never passed to
    // ffmpegCanTake.
    if (watermark != nullptr && watermark->is_object()) {
        WatermarkSpec& spec = sequence.watermark;
        json_io::readString(*watermark, "image", spec.image);
        json_io::readFloat(*watermark, "height", spec.height);
        json_io::readFloat(*watermark, "margin", spec.margin);
        json_io::readFloat(*watermark, "opacity", spec.opacity);
        if (!detail::ffmpegCanTake(spec.image) || !(spec.height > 0.0f)) {
            result.error = "watermark needs a height above zero and an image path ffmpeg can take";
            return result;
        }
    }

    // Checked whether or not the file sets titleFont, so the built-in default path goes through
    // the same test.
    if (!detail::ffmpegCanTake(sequence.titleFont)) {
        result.error = "titleFont is a path ffmpeg cannot take";
        return result;
    }

    // ok is set only here, so every early return above leaves it false with a non-empty error.
    result.error = detail::transitionFitError(sequence);
    result.ok = result.error.empty();
    return result;
}

// Example at 60 fps: three 3 s shots, the second joined by a 0.25 s dissolve (15 frames) and the
// third by a cut. Shot 1 then starts at 3 - 0.25 = 2.75 s and shot 2 at 6 - 0.25 = 5.75 s. An
// index past the end gives the total length less every overlap.
float shotStartSeconds(const Sequence& sequence, std::size_t index)
{
    const std::size_t count = sequence.shots.size();
    float start = 0.0f;
    for (std::size_t k = 0; k < index && k < count; ++k) {
        start += sequence.shots[k].duration;
    }
    const int32_t fps = sequence.output.fps;
    if (fps < 1) {
        return start; // no frame grid to overlap on; a read sequence always has one
    }
    const float frameSeconds = 1.0f / static_cast<float>(fps);
    for (std::size_t k = 1; k <= index && k < count; ++k) {
        const TransitionType type = sequence.shots[k].transition.type;
        // Flashes and cuts add no overlap, so only dissolves and whips pull later starts earlier.
        if (type == TransitionType::Dissolve || type == TransitionType::Whip) {
            start -= transitionFrames(sequence.shots[k], fps) * frameSeconds;
        }
    }
    return start;
}

LaunchRequest readLaunchRequest(const std::function<const char*(const char*)>& lookup)
{
    LaunchRequest request;
    const auto text = [&](const char* name) {
        const char* value = lookup(name);
        return value != nullptr ? std::string(value) : std::string();
    };
    request.sequencePath = text("QUORAVEL_DIRECTOR_SEQUENCE");
    request.outputPath = text("QUORAVEL_DIRECTOR_OUTPUT");
    request.keyframeLogPath = text("QUORAVEL_DIRECTOR_KEYFRAME_LOG");
    request.soundtrackPath = text("QUORAVEL_DIRECTOR_SOUNDTRACK");
    // Any non-empty value, even "0", turns these switches on.
    request.scout = !text("QUORAVEL_DIRECTOR_SCOUT").empty();
    request.offline = !text("QUORAVEL_DIRECTOR_OFFLINE").empty();
    // An unset, non-numeric, zero or negative JOBS gives 1 job. A negative JOB becomes 0, and a
    // JOB beyond the slices is left for keepOnlyThisClientsJob to refuse.
    request.jobs = std::max(1, leadingInteger(lookup("QUORAVEL_DIRECTOR_JOBS")));
    request.job = std::max(0, leadingInteger(lookup("QUORAVEL_DIRECTOR_JOB")));
    return request;
}

} // namespace vendrel::quoravel::director
