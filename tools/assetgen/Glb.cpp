/*
 * Turns a GlbModel into a binary glTF 2.0 (GLB) file. BinaryBuilder collects one shared binary
 * buffer plus the bufferView and accessor JSON arrays. writeGlb feeds it the mesh attributes, then
 * the joint nodes and inverse bind matrices, then each animation clip, and stores the returned
 * indices in the JSON document. Node indices depend on order: when there is a mesh its node is 0
 * and the joint nodes follow it. At the end the JSON and the binary data are each padded to 4
 * bytes and framed as a header, a JSON chunk and a BIN chunk.
 */
#include "tools/assetgen/Glb.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>

namespace vendrel::tools::assetgen {

namespace {

using nlohmann::ordered_json;

// These are the glTF accessor componentType codes, the GL enums for float, unsigned byte, unsigned
// short and unsigned int.
constexpr int kFloat = 5126;
constexpr int kUnsignedByte = 5121;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;

// Every view points at buffer 0. The returned view and accessor indices are positions in the
// arrays, so later JSON refers to them exactly as they were returned.
class BinaryBuilder {
public:
    // Appends one buffer view of `bytes`, 4-byte aligned; returns its index.
    int view(const void* data, size_t size, int target)
    {
        // Padding before each view keeps every byteOffset a multiple of 4, which float and uint32
        // data need.
        while (bin.size() % 4 != 0) {
            bin.push_back(0);
        }
        ordered_json v;
        v["buffer"] = 0;
        v["byteOffset"] = bin.size();
        v["byteLength"] = size;
        // A target of 0 leaves the field out. Vertex attributes pass 34962 and indices pass 34963,
        // while inverse bind matrices and animation data pass 0.
        if (target != 0) {
            v["target"] = target;
        }
        const auto* p = static_cast<const uint8_t*>(data);
        bin.insert(bin.end(), p, p + size);
        views.push_back(std::move(v));
        return int(views.size() - 1);
    }

    int accessor(int view, int componentType, size_t count, const char* type)
    {
        ordered_json a;
        a["bufferView"] = view;
        a["componentType"] = componentType;
        a["count"] = count;
        a["type"] = type;
        accessors.push_back(std::move(a));
        return int(accessors.size() - 1);
    }

    // `count` counts elements, not floats. For example, 10 positions give 30 floats with count 10
    // and type VEC3.
    int floats(const std::vector<float>& values, size_t count, const char* type, int target)
    {
        return accessor(view(values.data(), values.size() * sizeof(float), target), kFloat, count, type);
    }

    std::vector<uint8_t> bin;
    ordered_json views = ordered_json::array();
    ordered_json accessors = ordered_json::array();
};

// Colours are chosen in sRGB; glTF vertex colours are linear.
float linearFromSrgb(float c)
{
    // This is the sRGB decoding curve. For example, 0.5 gives ((0.555/1.055)^2.4), about 0.214.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

std::vector<float> linearColors(const std::vector<V3>& colors)
{
    std::vector<float> out;
    out.reserve(colors.size() * 3);
    for (const V3& c : colors) {
        out.insert(out.end(), {linearFromSrgb(c.x), linearFromSrgb(c.y), linearFromSrgb(c.z)});
    }
    return out;
}

std::vector<float> flatten(const std::vector<V3>& v)
{
    std::vector<float> out;
    out.reserve(v.size() * 3);
    for (const V3& p : v) {
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

} // namespace

std::vector<uint8_t> writeGlb(const GlbModel& model)
{
    BinaryBuilder b;
    ordered_json root;
    root["asset"] = {{"version", "2.0"}, {"generator", "quoravel assetgen"}};
    root["scene"] = 0;

    ordered_json nodes = ordered_json::array();
    ordered_json sceneNodes = ordered_json::array();
    // Having any joints is what makes the model skinned. When a mesh node takes index 0, every
    // joint node index moves up by one.
    const bool skinned = !model.joints.empty();
    const int jointBase = model.hasMesh ? 1 : 0;

    if (model.hasMesh) {
        const Mesh& mesh = model.mesh;
        ordered_json attributes;
        const int position = b.floats(flatten(mesh.positions), mesh.positions.size(), "VEC3", 34962);
        V3 lo, hi;
        mesh.bounds(lo, hi);
        // The POSITION accessor gets min/max bounds because glTF requires them for positions.
        b.accessors[size_t(position)]["min"] = {lo.x, lo.y, lo.z};
        b.accessors[size_t(position)]["max"] = {hi.x, hi.y, hi.z};
        attributes["POSITION"] = position;
        attributes["NORMAL"] = b.floats(flatten(mesh.normals), mesh.normals.size(), "VEC3", 34962);
        attributes["COLOR_0"] = b.floats(linearColors(mesh.colors), mesh.colors.size(), "VEC3", 34962);
        if (skinned) {
            // Each vertex is bound to exactly one joint: its index goes in the first of four slots
            // with weight 1, and the other three stay at 0.
            std::vector<uint8_t> joints(mesh.joints.size() * 4, 0);
            std::vector<float> weights(mesh.joints.size() * 4, 0.0f);
            for (size_t i = 0; i < mesh.joints.size(); ++i) {
                joints[i * 4] = mesh.joints[i];
                weights[i * 4] = 1.0f;
            }
            attributes["JOINTS_0"] =
                b.accessor(b.view(joints.data(), joints.size(), 34962), kUnsignedByte, mesh.joints.size(), "VEC4");
            attributes["WEIGHTS_0"] = b.floats(weights, mesh.joints.size(), "VEC4", 34962);
        }
        int indices = 0;
        // With at most 65535 vertices every index fits in 16 bits, so the indices are narrowed to
        // uint16 and the index data is half as large.
        if (mesh.positions.size() <= 65535) {
            std::vector<uint16_t> small(mesh.indices.begin(), mesh.indices.end());
            indices = b.accessor(b.view(small.data(), small.size() * 2, 34963), kUnsignedShort, small.size(), "SCALAR");
        } else {
            indices = b.accessor(b.view(mesh.indices.data(), mesh.indices.size() * 4, 34963), kUnsignedInt,
                                 mesh.indices.size(), "SCALAR");
        }
        ordered_json primitive;
        primitive["attributes"] = attributes;
        primitive["indices"] = indices;
        // Mode 4 draws the indices as a triangle list.
        primitive["mode"] = 4;
        root["meshes"] = ordered_json::array({{{"name", "body"}, {"primitives", {primitive}}}});
        ordered_json node;
        node["name"] = "body";
        node["mesh"] = 0;
        if (skinned) {
            node["skin"] = 0;
        }
        nodes.push_back(node);
        sceneNodes.push_back(0);
    }

    if (skinned) {
        // Joint nodes follow the mesh node; inverse bind matrices undo each joint's bind position.
        std::vector<V3> world(model.joints.size());
        std::vector<ordered_json> children(model.joints.size(), ordered_json::array());
        for (size_t j = 0; j < model.joints.size(); ++j) {
            const Joint& joint = model.joints[j];
            // The bind pose only adds up parent translations and has no rotation. world[parent]
            // must already be filled, so each parent has to come before its children in `joints`.
            world[j] = joint.parent >= 0 ? world[size_t(joint.parent)] + joint.translation : joint.translation;
            if (joint.parent >= 0) {
                children[size_t(joint.parent)].push_back(jointBase + int(j));
            }
        }
        std::vector<float> inverseBind;
        ordered_json jointList = ordered_json::array();
        for (size_t j = 0; j < model.joints.size(); ++j) {
            const Joint& joint = model.joints[j];
            ordered_json node;
            node["name"] = joint.name;
            node["translation"] = {joint.translation.x, joint.translation.y, joint.translation.z};
            if (!children[j].empty()) {
                node["children"] = children[j];
            }
            nodes.push_back(node);
            jointList.push_back(jointBase + int(j));
            if (joint.parent < 0) {
                sceneNodes.push_back(jointBase + int(j));
            }
            // This column-major matrix translates by minus the joint's world position. For
            // example, a joint at world (0, 1.5, 0) gets a last column of (0, -1.5, 0, 1).
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -world[j].x, -world[j].y, -world[j].z, 1};
            inverseBind.insert(inverseBind.end(), m, m + 16);
        }
        ordered_json skin;
        skin["joints"] = jointList;
        // The skin's skeleton root is the first joint node.
        skin["skeleton"] = jointBase;
        skin["inverseBindMatrices"] = b.floats(inverseBind, model.joints.size(), "MAT4", 0);
        root["skins"] = ordered_json::array({skin});

        ordered_json animations = ordered_json::array();
        for (const Clip& clip : model.clips) {
            ordered_json samplers = ordered_json::array();
            ordered_json channels = ordered_json::array();
            // All samplers in one clip share this single time accessor. Reading front() and back()
            // for min/max assumes the clip has at least one time.
            const int input = b.floats(clip.times, clip.times.size(), "SCALAR", 0);
            b.accessors[size_t(input)]["min"] = {clip.times.front()};
            b.accessors[size_t(input)]["max"] = {clip.times.back()};
            for (const JointChannel& channel : clip.channels) {
                std::vector<float> values;
                values.reserve(channel.rotations.size() * 4);
                for (const Quat& q : channel.rotations) {
                    // The quaternion components are copied in Quat's own iteration order and
                    // become the VEC4 output for a rotation channel.
                    values.insert(values.end(), q.begin(), q.end());
                }
                const int output = b.floats(values, channel.rotations.size(), "VEC4", 0);
                // Each channel's sampler index is the current sampler count, so a channel and its
                // sampler are pushed together and stay paired.
                channels.push_back({{"sampler", samplers.size()},
                                    {"target", {{"node", jointBase + channel.joint}, {"path", "rotation"}}}});
                samplers.push_back({{"input", input}, {"interpolation", "LINEAR"}, {"output", output}});
            }
            // Root motion goes on the first joint node as a translation channel and uses the
            // clip's shared times.
            if (!clip.rootTranslations.empty()) {
                const int output = b.floats(flatten(clip.rootTranslations), clip.rootTranslations.size(), "VEC3", 0);
                channels.push_back(
                    {{"sampler", samplers.size()}, {"target", {{"node", jointBase}, {"path", "translation"}}}});
                samplers.push_back({{"input", input}, {"interpolation", "LINEAR"}, {"output", output}});
            }
            animations.push_back({{"name", clip.name}, {"channels", channels}, {"samplers", samplers}});
        }
        // If there are no clips, the animations key is left out entirely.
        if (!animations.empty()) {
            root["animations"] = animations;
        }
    }

    root["nodes"] = nodes;
    root["scenes"] = ordered_json::array({{{"nodes", sceneNodes}}});
    // The binary data is padded before its length is recorded, so the buffer's byteLength and the
    // BIN chunk length agree.
    while (b.bin.size() % 4 != 0) {
        b.bin.push_back(0);
    }
    root["buffers"] = ordered_json::array({{{"byteLength", b.bin.size()}}});
    root["bufferViews"] = b.views;
    root["accessors"] = b.accessors;

    std::string json = root.dump();
    // The JSON chunk is padded with spaces, which keeps it valid JSON and 4-byte aligned.
    while (json.size() % 4 != 0) {
        json.push_back(' ');
    }
    // The total is a 12-byte file header plus two 8-byte chunk headers plus both chunk bodies.
    const uint32_t total = uint32_t(12 + 8 + json.size() + 8 + b.bin.size());
    std::vector<uint8_t> out;
    out.reserve(total);
    // Each value is written as 4 bytes in little-endian order, as GLB expects.
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(v >> (8 * i)));
        }
    };
    u32(0x46546C67u); // "glTF"
    u32(2);
    u32(total);
    u32(uint32_t(json.size()));
    u32(0x4E4F534Au); // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    u32(uint32_t(b.bin.size()));
    u32(0x004E4942u); // "BIN\0"
    out.insert(out.end(), b.bin.begin(), b.bin.end());
    return out;
}

} // namespace vendrel::tools::assetgen
