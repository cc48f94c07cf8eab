#pragma once

// A small skinned rig written as glTF for the skin and clip import tests: an armature node above two
// joints ("Root" and an unnamed child) and a skinned quad bound to them.

#include "tests/engine/core/GltfTestWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace vendrel::test {

struct RigFixture {
    enum Node : int { kArmature = 0, kRoot = 1, kChild = 2, kMesh = 3 };

    GltfTestWriter gltf;

    // `armatureY`: translation of the armature node; joints sit at y 0.9 (root) and +1 (child).
    explicit RigFixture(float armatureY = 0.0f)
    {
        using Json = GltfTestWriter::Json;
        gltf.push("nodes", Json{{"name", "Armature"}, {"translation", {0, armatureY, 0}}, {"children", {1}}});
        gltf.push("nodes", Json{{"name", "Root"}, {"translation", {0, 0.9, 0}}, {"children", {2}}});
        gltf.push("nodes", Json{{"translation", {0, 1, 0}}});
        gltf.push("nodes", Json{{"name", "Body"}, {"mesh", 0}, {"skin", 0}});
        gltf.push("skins", Json{{"joints", {kRoot, kChild}}});
        gltf.root["scenes"] = Json::array({Json{{"nodes", {kArmature, kMesh}}}});
        gltf.root["scene"] = 0;

        // A 1 x 2 strip along +Y: bottom row on the root, top row on the child.
        const int pos = gltf.addFloats({-0.5f, 0.9f, 0, 0.5f, 0.9f, 0, -0.5f, 2.9f, 0, 0.5f, 2.9f, 0}, "VEC3", 3);
        const std::vector<uint8_t> joints = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        const int jv = gltf.addView(joints.data(), joints.size());
        const int ja = gltf.addAccessor(jv, 5121, 4, "VEC4");
        const int wa = gltf.addFloats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
        const int idx = gltf.addIndices(std::vector<uint16_t>{0, 1, 2, 2, 1, 3});
        gltf.push("meshes",
                  Json{{"primitives", Json::array({Json{{"attributes", {{"POSITION", pos}, {"JOINTS_0", ja}, {"WEIGHTS_0", wa}}},
                                                        {"indices", idx}}})}});
    }

    // Adds a sampler + channel to animation `anim` (created, with `name` when not empty, if new).
    void addChannel(int anim, int node, const char* path, const std::vector<float>& times,
                    const std::vector<float>& values, const char* valueType, size_t components,
                    const std::string& name = "")
    {
        using Json = GltfTestWriter::Json;
        while (static_cast<int>(gltf.root["animations"].size()) <= anim) {
            gltf.push("animations", Json{{"samplers", Json::array()}, {"channels", Json::array()}});
        }
        Json& a = gltf.root["animations"][static_cast<size_t>(anim)];
        if (!name.empty()) {
            a["name"] = name;
        }
        const int input = gltf.addFloats(times, "SCALAR", 1);
        const int output = gltf.addFloats(values, valueType, components);
        a["samplers"].push_back(Json{{"input", input}, {"output", output}});
        a["channels"].push_back(Json{{"sampler", a["samplers"].size() - 1}, {"target", {{"node", node}, {"path", path}}}});
    }

    void addAnimation(const std::string& name)
    {
        using Json = GltfTestWriter::Json;
        Json a{{"samplers", Json::array()}, {"channels", Json::array()}};
        if (!name.empty()) {
            a["name"] = name;
        }
        gltf.push("animations", a);
    }
};

// A private temporary directory removed with the object.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag)
    {
        path = std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

} // namespace vendrel::test
