/*
 * Imports glTF animations as engine clips. The document is loaded with decoded buffers, and
 * numberJoints maps node indices to joint slots. Each animation's rotation and translation
 * channels are checked by channelKeyCount, then turned into joint tracks and root-motion keys. A
 * clip's duration is its latest key time across channels, and each clip is appended even if no
 * channel survived.
 */
#include "engine/asset/AnimLoaderGltf.h"

#include "engine/asset/AnimLoader.h"
#include "engine/core/GltfDocumentLoading.h"
#include "engine/core/Logger.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vendrel::asset {

namespace {

using core::GltfAccessor;
using core::GltfAccessorType;
using core::GltfDocument;
using core::Logger;
using core::LogLevel;

std::vector<int32_t> numberJoints(const GltfDocument& doc)
{
    // Nodes outside the first skin stay -1, and channels targeting them are skipped.
    std::vector<int32_t> jointOf(doc.nodes.size(), -1);
    if (!doc.skins.empty()) {
        const std::vector<int32_t>& joints = doc.skins[0].joints;
        for (size_t j = 0; j < joints.size(); ++j) {
            jointOf[static_cast<size_t>(joints[j])] = static_cast<int32_t>(j); // a repeated node keeps its later slot
        }
    } else {
        // Without a skin every node is its own joint: node 5 becomes joint 5.
        for (size_t n = 0; n < jointOf.size(); ++n) {
            jointOf[n] = static_cast<int32_t>(n);
        }
    }
    return jointOf;
}

// The keys a channel can read: input and output must be readable accessors of the expected shapes,
// and a shorter output clamps the key count (no read past either accessor).
bool channelKeyCount(const GltfDocument& doc, int32_t input, int32_t output, GltfAccessorType valueType,
                     uint64_t& count)
{
    // A negative index means the sampler has no accessor.
    if (input < 0 || output < 0) {
        return false;
    }
    const GltfAccessor& in = doc.accessors[static_cast<size_t>(input)];
    const GltfAccessor& out = doc.accessors[static_cast<size_t>(output)];
    if (!in.valid || !out.valid || in.type != GltfAccessorType::Scalar || out.type != valueType) {
        return false;
    }
    // For example, 10 times and 8 quaternions give 8 keys.
    count = std::min(in.count, out.count);
    return true;
}

} // namespace

bool loadAnimFromGltf(const std::string& path, AnimationLibrary& library)
{
    std::unique_ptr<GltfDocument> doc = core::loadGltfDocumentWithDecodedBuffers(path, "Anim");
    if (!doc) {
        return false;
    }
    const std::vector<int32_t> jointOf = numberJoints(*doc);

    for (size_t i = 0; i < doc->animations.size(); ++i) {
        const core::GltfAnimation& anim = doc->animations[i];
        AnimationClip clip;
        // An unnamed third animation is named "Anim2".
        clip.name = anim.hasName ? anim.name : "Anim" + std::to_string(i);
        clip.loop = true;
        float duration = 0.0f;

        for (size_t c = 0; c < anim.channels.size(); ++c) {
            const core::GltfAnimationChannel& channel = anim.channels[c];
            // Channels without a target node or sampler are dropped.
            if (channel.targetNode < 0 || channel.sampler < 0) {
                continue;
            }
            const int32_t joint = jointOf[static_cast<size_t>(channel.targetNode)];
            if (joint < 0) {
                continue;
            }
            const core::GltfNode& node = doc->nodes[static_cast<size_t>(channel.targetNode)];
            const core::GltfAnimationSampler& sampler = anim.samplers[static_cast<size_t>(channel.sampler)];
            const bool rotation = channel.path == core::GltfAnimationPath::Rotation;
            const bool translation = channel.path == core::GltfAnimationPath::Translation;
            if (!rotation && !translation) {
                continue;
            }
            // Translation of a joint whose parent node is also a numbered joint is ignored.
            if (translation && node.parent >= 0 && jointOf[static_cast<size_t>(node.parent)] >= 0) {
                continue; // only roots of the numbered hierarchy carry root motion
            }
            // An empty rotation input is dropped without a warning; an empty translation input
            // passes the check and yields no keys.
            if (rotation && sampler.input >= 0 && doc->accessors[static_cast<size_t>(sampler.input)].count == 0) {
                continue;
            }

            uint64_t count = 0;
            if (!channelKeyCount(*doc, sampler.input, sampler.output,
                                 rotation ? GltfAccessorType::Vec4 : GltfAccessorType::Vec3, count)) {
                Logger::log(LogLevel::Warn, "GLTF Anim: skipping channel " + std::to_string(c) + " of animation '" +
                                                clip.name + "' with unreadable keys: " + path);
                continue;
            }
            const GltfAccessor& input = doc->accessors[static_cast<size_t>(sampler.input)];
            const GltfAccessor& output = doc->accessors[static_cast<size_t>(sampler.output)];

            if (rotation) {
                // The node's rest rotation (identity when absent) seeds the unwrap, so the first
                // key lands within pi of the rest angles.
                const core::Vec3 rest = quaternionToEuler(node.hasRotation ? node.rotation : core::Vec4{0, 0, 0, 1});
                JointTrack track{joint, {}};
                track.keys.reserve(static_cast<size_t>(count));
                core::Vec3 previous = rest;
                for (uint64_t k = 0; k < count; ++k) {
                    float time = 0.0f;
                    float q[4] = {0, 0, 0, 0};
                    core::readGltfAccessorFloat(*doc, input, k, &time, 1);
                    core::readGltfAccessorFloat(*doc, output, k, q, 4);
                    // Normalised here because quaternionToEuler uses its input as given; an
                    // all-zero quaternion is left as it is and converts to (0, 0, 0).
                    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                    if (length > 0.0f) {
                        for (float& v : q) {
                            v /= length;
                        }
                    }
                    // Each key is unwrapped against the key before it, in accessor order, so
                    // lerping between neighbours takes the short way.
                    const core::Vec3 euler =
                        AnimLoader::unwrapEulerNearReference(quaternionToEuler({q[0], q[1], q[2], q[3]}), previous);
                    track.keys.push_back({time, euler});
                    previous = euler;
                    // NaN times never compare greater, so they never extend the duration.
                    if (time > duration) {
                        duration = time;
                    }
                }
                clip.tracks.push_back(std::move(track));
            } else {
                // Root motion is stored relative to the rest y: rest 1.0 and key 1.25 give 0.25.
                // Only values[1] is written.
                const float restY = node.hasTranslation ? node.translation.y : 0.0f;
                for (uint64_t k = 0; k < count; ++k) {
                    float time = 0.0f;
                    float t[3] = {0, 0, 0};
                    core::readGltfAccessorFloat(*doc, input, k, &time, 1);
                    core::readGltfAccessorFloat(*doc, output, k, t, 3);
                    RootMotionKey key;
                    key.time = time;
                    key.values[1] = t[1] - restY;
                    // Keys from every accepted translation channel append to the one list,
                    // unsorted.
                    clip.rootMotion.push_back(key);
                    if (time > duration) {
                        duration = time;
                    }
                }
            }
        }
        // A clip with no usable keys keeps duration 0, which sampling treats as time 0.
        clip.duration = duration;
        library.clips.push_back(std::move(clip));
    }

    // The count is the library's total, including clips loaded earlier.
    Logger::log(LogLevel::Info,
                "Loaded GLTF Anim: " + path + " (Clips: " + std::to_string(library.clips.size()) + ")");
    return true;
}

} // namespace vendrel::asset
