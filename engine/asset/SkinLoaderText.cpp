/*
 * Reads SKIN text. nextStatementLine yields each statement; name, mtllib, j and vw lines are
 * handled here, and every other line is collected into an OBJ body for MeshLoader::parseBody.
 * Weights are then matched to the new vertices through the position index each vertex came from,
 * so mesh.vertices and out.vertexWeights each gain one entry per vertex. loadSKIN picks this
 * reader or the glTF importer by file extension.
 */
#include "engine/asset/SkinLoader.h"
#include "engine/asset/TextStatementLines.h"

#include "engine/asset/SkinLoaderGltf.h"
#include "engine/core/Logger.h"
#include "engine/core/MeshLoader.h"

#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace vendrel::asset {

namespace {

using core::Logger;
using core::LogLevel;

// Up to four (joint, weight) pairs, normalised by their sum; a sum that is not positive puts full
// weight on the first slot.
SkinVertexWeights readWeights(std::istringstream& in)
{
    // Example: '3 0.5 7 1.5' gives joints 3 and 7 with a sum of 2.0, so the weights are 0.25 and
    // 0.75. Reading stops at the first incomplete or unparsable pair. With no pairs or a zero sum,
    // slot 0 gets weight 1 on its joint, which is 0 unless one was read there.
    SkinVertexWeights record;
    int count = 0;
    for (; count < 4; ++count) {
        int32_t joint = 0;
        float weight = 0.0f;
        if (!(in >> joint) || !(in >> weight)) {
            break;
        }
        record.jointIndices[count] = static_cast<uint32_t>(joint);
        record.weights[count] = weight;
    }
    double sum = 0.0; // in double so four huge weights cannot overflow to infinity
    for (int k = 0; k < count; ++k) {
        sum += record.weights[k];
    }
    if (sum > 0.0) {
        for (int k = 0; k < count; ++k) {
            record.weights[k] = static_cast<float>(record.weights[k] / sum);
        }
    } else {
        record.weights[0] = 1.0f;
    }
    return record;
}

bool loadSkinFromText(const std::string& path, SkinData& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Logger::log(LogLevel::Error, "Failed to open SKIN file: " + path);
        return false;
    }
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    core::MaterialLibrary materials;
    std::string body;
    std::vector<SkinVertexWeights> weights;

    std::string line;
    while (nextStatementLine(file, line)) {
        std::istringstream in(line);
        // The classic locale keeps '0.5' parsing the same whatever the process-wide locale is.
        in.imbue(std::locale::classic());
        std::string word;
        in >> word;
        if (word == "name") {
            std::string name;
            if (in >> name) {
                out.name = name;
            }
        } else if (word == "mtllib") {
            std::string library;
            if (in >> library) {
                core::MeshLoader::loadMTL((dir / library).string(), materials);
            }
        } else if (word == "version") {
            // Informational only.
        } else if (word == "j") {
            // A short or malformed j line still adds the joint, with the unread fields left at
            // their defaults; restEuler is never set from text.
            SkinJoint joint;
            in >> joint.index >> joint.parent >> joint.name >> joint.bindPosition.x >> joint.bindPosition.y >>
                joint.bindPosition.z;
            out.joints.push_back(std::move(joint));
        } else if (word == "vw") {
            weights.push_back(readWeights(in));
        } else {
            // Every other line, v and f lines included, goes to the OBJ body in its original
            // order.
            body += line;
            body += '\n';
        }
    }

    // out may already hold vertices; only the vertices parseBody appends from here on get weights.
    const uint64_t firstVertex = out.mesh.vertices.size;
    core::Array<uint32_t> positionIndices;
    std::istringstream bodyStream(body);
    if (!core::MeshLoader::parseBody(bodyStream, dir, materials, out.mesh, &positionIndices)) {
        Logger::log(LogLevel::Error, "SKIN file '" + path + "': failed to parse mesh body");
        return false;
    }

    // The n-th "vw" line belongs to the n-th "v" line; every corner using that position shares it.
    bool reportedUnweighted = false;
    for (uint64_t v = firstVertex; v < out.mesh.vertices.size; ++v) {
        const uint64_t corner = v - firstVertex;
        // A vertex without a recorded position gets UINT64_MAX, which fails the bound check below
        // and falls back to the root binding.
        const uint64_t position = corner < positionIndices.size ? positionIndices[corner] : UINT64_MAX;
        SkinVertexWeights record;
        if (position < weights.size()) {
            record = weights[static_cast<size_t>(position)];
        } else {
            // Joint 0 gets full weight; the error is logged once per file, not once per vertex.
            record.weights[0] = 1.0f;
            if (!reportedUnweighted) {
                Logger::log(LogLevel::Error, "SKIN file '" + path + "': vertex has no 'vw' weights, binding to root");
                reportedUnweighted = true;
            }
        }
        core::Vertex& vertex = out.mesh.vertices[v];
        for (int k = 0; k < 4; ++k) {
            // Converting through int32_t first turns a joint number that was read as negative back
            // into a negative float, instead of a value near 4e9.
            vertex.jointIndices[k] = static_cast<float>(static_cast<int32_t>(record.jointIndices[k]));
            vertex.weights[k] = record.weights[k];
        }
        out.vertexWeights.push_back(record);
    }

    Logger::log(LogLevel::Info, "Loaded SKIN: " + path + " (Joints: " + std::to_string(out.joints.size) +
                                    ", Vertices: " + std::to_string(out.mesh.vertices.size) + ")");
    return true;
}

} // namespace

bool SkinLoader::loadSKIN(std::string_view path, SkinData& out)
{
    const std::string file(path);
    if (file.ends_with(".glb") || file.ends_with(".gltf")) {
        return loadSkinFromGltf(file, out);
    }
    return loadSkinFromText(file, out);
}

// Only roots move: child bind positions are relative to their parent, so they follow along.
// Example: dy = 0.5 raises a root at y 0 to 0.5 and moves every vertex up by 0.5.
void SkinLoader::applyRootYOffset(SkinData& skin, float dy)
{
    for (SkinJoint& joint : skin.joints) {
        if (joint.parent < 0) {
            joint.bindPosition.y += dy;
        }
    }
    for (core::Vertex& vertex : skin.mesh.vertices) {
        vertex.position.y += dy;
    }
}

} // namespace vendrel::asset
