/*
 * Fills a Shot from its JSON object, with one reader for each group of keys: camera path, cues,
 * herds, transition, titles and sounds. readShot calls them in turn on the same Shot. The readers
 * that can fail return error text, empty on success, and stop at the first bad element; the others
 * skip what does not fit. Keyframes from a "keyframes" list and from an "orbit" are appended to
 * the same shot.keyframes, the list first.
 */
#include "game/director/ShotReaders.h"

#include <cmath>
#include <cstddef>

namespace vendrel::quoravel::director::detail {

namespace json_io = profiles::json_io;

namespace {

// The member when it is an array; anything else counts as absent.
const Json* findArray(const Json& object, const char* key)
{
    const Json* member = json_io::findMember(object, key);
    return member != nullptr && member->is_array() ? member : nullptr;
}

// The member when it is an object; anything else counts as absent.
const Json* findObject(const Json& object, const char* key)
{
    const Json* member = json_io::findMember(object, key);
    return member != nullptr && member->is_object() ? member : nullptr;
}


void readKeyframes(const Json& shot, Shot& out)
{
    const Json* list = findArray(shot, "keyframes");
    if (list == nullptr) {
        return;
    }
    // If any keyframe lacks a numeric "t", every keyframe gets an evenly spread time instead, so
    // four keyframes become 0, 1/3, 2/3 and 1. A lone keyframe keeps the t it read.
    bool everyHasTime = true;
    for (const Json& element : *list) {
        CameraKeyframe keyframe;
        json_io::readFloat(element, "t", keyframe.t);
        json_io::readVec3(element, "position", keyframe.position);
        json_io::readVec3(element, "lookAt", keyframe.lookAt);
        json_io::readFloat(element, "fov", keyframe.fov);
        // Uses readOptionalFloat, so a "t" given as a string counts as missing.
        everyHasTime = everyHasTime && readOptionalFloat(element, "t").has_value();
        out.keyframes.push_back(keyframe);
    }
    const std::size_t count = out.keyframes.size();
    if (!everyHasTime && count >= 2) {
        const float last = static_cast<float>(count - 1);
        for (std::size_t i = 0; i < count; ++i) {
            out.keyframes[i].t = static_cast<float>(i) / last;
        }
    }
}

void readOrbit(const Json& shot, Shot& out)
{
    const Json* orbit = findObject(shot, "orbit");
    if (orbit == nullptr) {
        return;
    }
    core::Vec3 center;
    // Defaults for keys the orbit leaves out. toRadius and toHeight start from radius and height.
    float radius = 8.0f;
    float height = 2.0f;
    float fromDegrees = 0.0f;
    float toDegrees = 90.0f;
    float fov = 45.0f;
    json_io::readVec3(*orbit, "center", center);
    json_io::readFloat(*orbit, "radius", radius);
    json_io::readFloat(*orbit, "height", height);
    json_io::readFloat(*orbit, "fromDegrees", fromDegrees);
    json_io::readFloat(*orbit, "toDegrees", toDegrees);
    json_io::readFloat(*orbit, "fov", fov);
    float toRadius = radius;
    float toHeight = height;
    json_io::readFloat(*orbit, "toRadius", toRadius);
    json_io::readFloat(*orbit, "toHeight", toHeight);

    // Compared as floats so that an overflowing span never reaches an integer conversion.
    const float rawSteps = std::ceil(std::fabs(toDegrees - fromDegrees) / 15.0f);
    int steps = 1;
    if (rawSteps > static_cast<float>(kMaxOrbitSteps)) {
        steps = kMaxOrbitSteps;
    } else if (rawSteps > 1.0f) {
        steps = static_cast<int>(rawSteps);
    }
    // Makes steps + 1 keyframes, so both ends of the arc are included and t runs from 0 to 1.
    for (int i = 0; i <= steps; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(steps);
        // Converts degrees to radians. The camera circles center in the x-z plane at radius r,
        // looking at center, at a height above center.y blended from height to toHeight.
        const float angle = (fromDegrees + (toDegrees - fromDegrees) * u) * 0.017453292f;
        const float r = radius + (toRadius - radius) * u;
        CameraKeyframe keyframe;
        keyframe.t = u;
        keyframe.position = {center.x + r * std::cos(angle), center.y + height + (toHeight - height) * u,
                             center.z + r * std::sin(angle)};
        keyframe.lookAt = center;
        keyframe.fov = fov;
        out.keyframes.push_back(keyframe);
    }
}

// Key codes of the input snapshot: a single byte as written, or one of the named actions.
int32_t cueKeyCode(const std::string& text)
{
    // A one-character key maps to its byte value, so "a" gives 97. The named actions map to fixed
    // codes, and anything else to -1.
    if (text.size() == 1) {
        return static_cast<unsigned char>(text[0]);
    }
    if (text == "shoot") {
        return 246;
    }
    if (text == "space") {
        return 32;
    }
    if (text == "run") {
        return 244; // Shift
    }
    return -1;
}

bool speciesFromName(const std::string& name, shared::AnimalSpecies& out)
{
    // Names match case-sensitively. With no match, `out` is left as it was and false is returned.
    static constexpr struct {
        const char* name;
        shared::AnimalSpecies species;
    } kSpeciesNames[] = {
        {"Rooster", shared::AnimalSpecies::Rooster}, {"Rabbit", shared::AnimalSpecies::Rabbit},
        {"Boar", shared::AnimalSpecies::Boar},       {"Cow", shared::AnimalSpecies::Cow},
        {"Buffalo", shared::AnimalSpecies::Buffalo},
    };
    for (const auto& row : kSpeciesNames) {
        if (name == row.name) {
            out = row.species;
            return true;
        }
    }
    return false;
}

} // namespace

// Only a numeric member counts: a missing key, or a quoted value such as "5", gives nullopt. This
// lets callers tell an absent key from one set to 0.
std::optional<float> readOptionalFloat(const Json& object, const char* key)
{
    const Json* member = json_io::findMember(object, key);
    if (member == nullptr || !member->is_number()) {
        return std::nullopt;
    }
    float value = 0.0f;
    json_io::readFloat(object, key, value);
    return value;
}

void readCameraPath(const Json& shot, Shot& out)
{
    readKeyframes(shot, out);
    readOrbit(shot, out);
}

void readCues(const Json& shot, Shot& out)
{
    const Json* list = findArray(shot, "cues");
    if (list == nullptr) {
        return;
    }
    for (const Json& element : *list) {
        ShotCue cue;
        json_io::readFloat(element, "at", cue.at);
        json_io::readFloat(element, "hold", cue.hold);
        // hasMoveTo follows only whether the key is present, whatever type its value has.
        cue.hasMoveTo = json_io::findMember(element, "moveTo") != nullptr;
        json_io::readVec3(element, "moveTo", cue.moveTo);
        cue.face = readOptionalFloat(element, "face");
        cue.lightIntensity = readOptionalFloat(element, "lightIntensity");
        cue.lightRange = readOptionalFloat(element, "lightRange");
        std::string skill;
        json_io::readString(element, "skill", skill);
        // skill and key are set only from a non-empty string. An unknown key name is stored as -1.
        if (!skill.empty()) {
            cue.skill = combat::skillIdFromKey(skill);
        }
        std::string key;
        json_io::readString(element, "key", key);
        if (!key.empty()) {
            cue.key = cueKeyCode(key);
        }
        out.cues.push_back(cue);
    }
}

std::string readHerds(const Json& shot, Shot& out)
{
    const Json* list = findArray(shot, "herds");
    if (list == nullptr) {
        return {};
    }
    // Engaged before the loop, so "herds": [] yields an engaged empty list, which differs from a
    // shot with no "herds" key.
    out.herds.emplace();
    for (const Json& element : *list) {
        HerdSpec herd;
        std::string species;
        json_io::readString(element, "species", species);
        if (!speciesFromName(species, herd.species)) {
            return "unknown animal species '" + species + "'";
        }
        json_io::readInt(element, "count", herd.count);
        json_io::readVec3(element, "center", herd.center);
        json_io::readFloat(element, "spread", herd.spread);
        json_io::readBool(element, "ring", herd.ring);
        // chargeTo starts at center, so a herd without "chargeTo" takes its own center as the
        // target.
        herd.chargeTo = herd.center;
        json_io::readVec3(element, "chargeTo", herd.chargeTo);
        json_io::readFloat(element, "speed", herd.speed);
        json_io::readFloat(element, "scale", herd.scale);
        // Checked after every key is read, so an unknown species is reported before a bad count.
        if (herd.count < 1) {
            return "a herd needs a count above zero";
        }
        out.herds->push_back(herd);
    }
    return {};
}

std::string readTransition(const Json& shot, Shot& out)
{
    const Json* object = findObject(shot, "transition");
    if (object == nullptr) {
        return {};
    }
    std::string type;
    std::string direction;
    json_io::readString(*object, "type", type);
    json_io::readString(*object, "direction", direction);
    json_io::readFloat(*object, "seconds", out.transition.seconds);
    // Any direction other than "right", including none at all, counts as leftward.
    out.transition.leftward = direction != "right";
    if (type == "dissolve") {
        out.transition.type = TransitionType::Dissolve;
    } else if (type == "whip") {
        out.transition.type = TransitionType::Whip;
    } else if (type == "flash") {
        out.transition.type = TransitionType::Flash;
    } else if (type == "cut") {
        out.transition.type = TransitionType::Cut;
    } else {
        return "unknown transition type '" + type + "'";
    }
    // Zero seconds is allowed. It rounds to zero frames, and transitionFitError then skips the
    // transition.
    if (out.transition.seconds < 0.0f) {
        return "a transition cannot last a negative time";
    }
    return {};
}

std::string readTitles(const Json& shot, Shot& out)
{
    const Json* list = findArray(shot, "titles");
    if (list == nullptr) {
        return {};
    }
    for (const Json& element : *list) {
        TitleSpec title;
        json_io::readString(element, "text", title.text);
        json_io::readFloat(element, "at", title.at);
        json_io::readFloat(element, "duration", title.duration);
        json_io::readFloat(element, "fadeIn", title.fadeIn);
        json_io::readFloat(element, "fadeOut", title.fadeOut);
        json_io::readFloat(element, "x", title.x);
        json_io::readFloat(element, "y", title.y);
        json_io::readFloat(element, "size", title.size);
        json_io::readInt(element, "spacing", title.spacing);
        json_io::readString(element, "color", title.color);
        json_io::readString(element, "font", title.font);
        json_io::readString(element, "glow", title.glow);
        json_io::readFloat(element, "rise", title.rise);
        // Titles are checked in order, and the first bad one ends the read.
        if (title.text.empty()) {
            return "a title needs text";
        }
        // The !(x > 0) form also refuses NaN.
        if (!(title.duration > 0.0f) || !(title.size > 0.0f)) {
            return "title '" + title.text + "' needs a duration and a size above zero";
        }
        // The color, glow and font strings all go through ffmpegCanTake, so any one unacceptable
        // string refuses the title.
        if (!ffmpegCanTake(title.color) || !ffmpegCanTake(title.glow) || !ffmpegCanTake(title.font)) {
            return "title '" + title.text + "' has a color or font path ffmpeg cannot take";
        }
        out.titles.push_back(std::move(title));
    }
    return {};
}

std::string readSounds(const Json& shot, Shot& out)
{
    const Json* list = findArray(shot, "sounds");
    if (list == nullptr) {
        return {};
    }
    for (const Json& element : *list) {
        SoundCue sound;
        json_io::readString(element, "file", sound.file);
        json_io::readFloat(element, "at", sound.at);
        json_io::readFloat(element, "from", sound.from);
        sound.duration = readOptionalFloat(element, "duration");
        json_io::readFloat(element, "gain", sound.gain);
        json_io::readFloat(element, "fadeIn", sound.fadeIn);
        json_io::readFloat(element, "fadeOut", sound.fadeOut);
        json_io::readBool(element, "loop", sound.loop);
        json_io::readFloat(element, "rate", sound.rate);
        json_io::readFloat(element, "lowpass", sound.lowpass);
        json_io::readInt(element, "repeat", sound.repeat);
        json_io::readFloat(element, "every", sound.every);
        json_io::readFloat(element, "scatter", sound.scatter);
        json_io::readFloat(element, "gainScatter", sound.gainScatter);
        // An empty file name is refused before ffmpegCanTake sees it.
        if (sound.file.empty() || !ffmpegCanTake(sound.file)) {
            return "a sound needs a file whose path ffmpeg can take";
        }
        if (!(sound.rate > 0.0f) || sound.repeat < 1) {
            return "sound '" + sound.file + "' needs a rate and a repeat above zero";
        }
        // Looping or fading out needs an end point, so either one requires an explicit numeric
        // duration; a fadeIn alone does not.
        if ((sound.loop || sound.fadeOut > 0.0f) && !sound.duration.has_value()) {
            return "sound '" + sound.file + "' needs a duration to loop or to fade out";
        }
        out.sounds.push_back(std::move(sound));
    }
    return {};
}

} // namespace vendrel::quoravel::director::detail
