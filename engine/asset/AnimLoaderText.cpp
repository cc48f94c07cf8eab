/*
 * Reads the ANIM text format one statement at a time. A "clip" statement starts a new clip in the
 * library, and the "k", "t", "r" and "e" statements that follow add rotation keys, root-motion
 * keys and events to it. A failed number extraction stops that statement's later reads, but the
 * statement is still added. After the whole file, every clip in the library, including those
 * loaded earlier, has its keys and events sorted by time.
 */
#include "engine/asset/AnimLoaderText.h"
#include "engine/asset/TextStatementLines.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

namespace vendrel::asset {

namespace {

using core::Logger;
using core::LogLevel;

// NaN times (possible in clips imported from glTF) go last so the ordering stays strict and weak.
template <typename T>
void sortByTime(std::vector<T>& items)
{
    // std::sort is not stable, so keys with equal times keep no particular order.
    std::sort(items.begin(), items.end(), [](const T& a, const T& b) {
        return a.time < b.time || (!std::isnan(a.time) && std::isnan(b.time));
    });
}

JointTrack& trackFor(AnimationClip& clip, int32_t joint)
{
    // Linear search, so each clip has one track per joint, and repeated "k" lines for a joint
    // append to it.
    for (JointTrack& track : clip.tracks) {
        if (track.joint == joint) {
            return track;
        }
    }
    clip.tracks.push_back(JointTrack{joint, {}});
    return clip.tracks.back();
}

} // namespace

bool loadAnimFromTextFormat(const std::string& path, AnimationLibrary& library)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Logger::log(LogLevel::Error, "Failed to open ANIM file: " + path);
        return false;
    }

    // Index rather than pointer: appending a clip may move the others.
    size_t current = 0;
    bool haveClip = false;
    const std::string errorPrefix = "ANIM file '" + path + "': ";
    std::string line;
    while (nextStatementLine(file, line)) {
        std::istringstream in(line);
        // The classic locale parses "0.5" with a dot whatever the global locale is.
        in.imbue(std::locale::classic());
        std::string word;
        in >> word;

        if (word == "clip") {
            AnimationClip clip;
            std::string mode;
            in >> clip.name >> clip.duration >> mode;
            clip.loop = mode != "once";
            library.clips.push_back(std::move(clip));
            current = library.clips.size() - 1;
            haveClip = true;
            continue;
        }
        if (word == "version" || word == "skeleton") {
            continue;
        }
        // Statements before the first clip are logged and dropped.
        if (!haveClip) {
            Logger::log(LogLevel::Error, errorPrefix + "key before any clip: " + line);
            continue;
        }
        AnimationClip& clip = library.clips[current];
        if (word == "k") {
            int32_t joint = -1;
            RotationKey key;
            in >> joint >> key.time >> key.euler.x >> key.euler.y >> key.euler.z;
            trackFor(clip, joint).keys.push_back(key);
        } else if (word == "t") {
            RootMotionKey key;
            in >> key.time >> key.values[1];
            clip.rootMotion.push_back(key);
        } else if (word == "r") {
            RootMotionKey key;
            in >> key.time >> key.values[0] >> key.values[1] >> key.values[2] >> key.values[3];
            clip.rootMotion.push_back(key);
        } else if (word == "e") {
            AnimationEvent event;
            in >> event.time >> event.name;
            clip.events.push_back(std::move(event));
        } else {
            Logger::log(LogLevel::Error, errorPrefix + "unknown statement: " + word);
        }
    }

    // Walks the whole library, so clips appended by earlier loads are sorted again.
    for (AnimationClip& clip : library.clips) {
        for (JointTrack& track : clip.tracks) {
            sortByTime(track.keys);
        }
        sortByTime(clip.rootMotion);
        sortByTime(clip.events);
    }

    Logger::log(LogLevel::Info,
                "Loaded ANIM: " + path + " (Clips: " + std::to_string(library.clips.size()) + ")");
    // True even when statements were rejected; only a file that cannot be opened returns false.
    return true;
}

} // namespace vendrel::asset
