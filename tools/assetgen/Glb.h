#pragma once

// A small glTF 2.0 binary writer: one mesh (positions, normals, colours, optional single-joint skin
// weights), an optional skeleton of joint nodes and optional animations of joint rotations and root
// translation. Output bytes depend only on the input.

#include "tools/assetgen/Mesh.h"

#include <array>
#include <string>
#include <vector>

namespace vendrel::tools::assetgen {

struct Joint {
    std::string name;
    int parent = -1; // index of an earlier joint, -1 for the root
    V3 translation;  // from the parent, bind pose (rest rotations are identity)
};

using Quat = std::array<float, 4>; // x, y, z, w

struct JointChannel {
    int joint = 0;
    std::vector<Quat> rotations; // one per clip key time
};

struct Clip {
    std::string name;
    std::vector<float> times;         // key times, seconds, increasing from 0
    std::vector<JointChannel> channels;
    std::vector<V3> rootTranslations; // empty, or one per key time
};

struct GlbModel {
    Mesh mesh;
    bool hasMesh = true;
    std::vector<Joint> joints; // empty: a static model
    std::vector<Clip> clips;
};

std::vector<uint8_t> writeGlb(const GlbModel& model);

} // namespace vendrel::tools::assetgen
