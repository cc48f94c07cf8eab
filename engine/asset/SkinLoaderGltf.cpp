/*
 * Imports the first skin of a glTF document into SkinData: its joints, then the triangle
 * primitives of the chosen mesh nodes, appended into one MeshData. loadSkinFromGltf drives the
 * steps. appendJointsFromGltfSkin builds the joint list and chooseMeshNodes picks the nodes.
 * checkPrimitive vets each primitive and fills its index list, and importPrimitive appends
 * vertices, indices and a sub-mesh range. mesh.vertices and out.vertexWeights grow by the same
 * count per primitive, so an entry in one matches the entry at the same position in the other.
 * Missing normals and tangents are generated once, after every primitive is in.
 */
#include "engine/asset/SkinLoaderGltf.h"

#include "engine/asset/AnimLoader.h"
#include "engine/core/GltfDocumentLoading.h"
#include "engine/core/Logger.h"
#include "engine/core/MeshLoader.h"

#include <fstream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace vendrel::asset {

namespace {

using core::GltfAccessor;
using core::GltfAttributeKind;
using core::GltfDocument;
using core::Logger;
using core::LogLevel;

// Mesh nodes bound to the first skin (or to a skin with the very same joint list); without any, the
// first node with a mesh whatever its skin.
std::vector<size_t> chooseMeshNodes(const GltfDocument& doc)
{
    // Reads doc.skins[0] without a check, so callers must pass a document with at least one skin;
    // loadSkinFromGltf returns before calling when there is none.
    std::vector<size_t> chosen;
    const std::vector<int32_t>& firstJoints = doc.skins[0].joints;
    for (size_t n = 0; n < doc.nodes.size(); ++n) {
        const core::GltfNode& node = doc.nodes[n];
        // The joint lists are compared by value, so a node bound to a second skin with the same
        // joints in the same order is taken too.
        if (node.mesh >= 0 && node.skin >= 0 && doc.skins[static_cast<size_t>(node.skin)].joints == firstJoints) {
            chosen.push_back(n);
        }
    }
    // Fallback: only one node is taken, even when it is bound to another skin or to none; its
    // joint indices are later clamped to the first skin's joint count.
    if (chosen.empty()) {
        for (size_t n = 0; n < doc.nodes.size(); ++n) {
            if (doc.nodes[n].mesh >= 0) {
                chosen.push_back(n);
                break;
            }
        }
    }
    return chosen;
}

// Attributes the importer copies. Others, such as a second texture coordinate set (setIndex 1),
// are skipped here but are still checked by checkPrimitive.
bool isReadAttribute(const core::GltfAttribute& a)
{
    switch (a.kind) {
    case GltfAttributeKind::Position:
    case GltfAttributeKind::Normal:
    case GltfAttributeKind::Tangent:
    case GltfAttributeKind::Color:
    case GltfAttributeKind::Joints:
    case GltfAttributeKind::Weights:
        return true;
    case GltfAttributeKind::Texcoord:
        return a.setIndex == 0;
    default:
        return false;
    }
}

// Why a primitive cannot be imported without reading outside its accessors, or "" when it can.
// Fills `indices` from the index accessor when there is one.
std::string checkPrimitive(const GltfDocument& doc, const core::GltfPrimitive& prim, uint64_t& vertexCount,
                           std::vector<uint32_t>& indices)
{
    // The first attribute's accessor sets the vertex count that every other attribute must match.
    if (prim.attributes.empty() || prim.attributes[0].accessor < 0) {
        return "it has no attributes";
    }
    // Every attribute, read or not, must be valid and agree: the count sizes the vertex arrays, and a
    // valid accessor's count is bounded by the document's bytes.
    vertexCount = doc.accessors[static_cast<size_t>(prim.attributes[0].accessor)].count;
    for (const core::GltfAttribute& a : prim.attributes) {
        if (a.accessor < 0) {
            return "attribute " + a.name + " has no accessor";
        }
        const GltfAccessor& acc = doc.accessors[static_cast<size_t>(a.accessor)];
        // Example: a POSITION accessor with 100 elements and a NORMAL accessor with 99 rejects the
        // whole primitive instead of reading past the shorter accessor.
        if (!acc.valid || acc.count != vertexCount) {
            return "attribute " + a.name + " is unreadable or its count differs";
        }
    }
    indices.clear();
    if (prim.indices >= 0) {
        if (!core::unpackGltfAccessorIndices(doc, doc.accessors[static_cast<size_t>(prim.indices)], indices)) {
            return "its indices are unreadable";
        }
        // Every index is checked against vertexCount here, so importPrimitive can offset indices
        // without further bounds checks.
        for (uint32_t i : indices) {
            if (i >= vertexCount) {
                return "an index points past its vertices";
            }
        }
        // Example: 10 indices become 9, three whole triangles.
        indices.resize(indices.size() - indices.size() % 3); // an incomplete last triangle
    }
    return "";
}

// Appends one checked primitive: n vertices into both parallel arrays, its indices shifted by the
// vertices already present, and one SubMeshRange covering the new indices. clampedJoints is only
// ever set to true here and never reset, so the caller must clear it beforehand.
void importPrimitive(const GltfDocument& doc, const std::string& path, const std::filesystem::path& dir,
                     const core::GltfPrimitive& prim, uint64_t n, const std::vector<uint32_t>& indices,
                     uint32_t jointCount, bool& clampedJoints, SkinData& out)
{
    core::MeshData& mesh = out.mesh;
    std::string diffuse;
    std::string normal;
    std::string roughness;
    const core::GltfMaterial* material = prim.material >= 0 ? &doc.materials[static_cast<size_t>(prim.material)] : nullptr;
    if (material) {
        // Base colour and metallic-roughness textures are read only when there is a PBR block; the
        // normal texture is read either way.
        if (material->hasPbrMetallicRoughness) {
            diffuse = resolveGltfTextureImagePath(doc, path, dir, material->baseColorTexture.texture);
            roughness = resolveGltfTextureImagePath(doc, path, dir, material->metallicRoughnessTexture.texture);
        }
        normal = resolveGltfTextureImagePath(doc, path, dir, material->normalTexture.texture);
        // For each kind of texture, the mesh-wide path is the first non-empty path found across
        // primitives with a material; later paths stay only in their own sub-mesh range.
        if (mesh.diffuseTexturePath.empty()) {
            mesh.diffuseTexturePath = diffuse;
        }
        if (mesh.normalTexturePath.empty()) {
            mesh.normalTexturePath = normal;
        }
        if (mesh.roughnessTexturePath.empty()) {
            mesh.roughnessTexturePath = roughness;
        }
    }

    // base is where this primitive's vertices start. Both arrays are resized by the same n, which
    // keeps vertexWeights index-aligned with mesh.vertices.
    const uint64_t base = mesh.vertices.size;
    mesh.vertices.resize(base + n);
    out.vertexWeights.resize(base + n);

    for (const core::GltfAttribute& a : prim.attributes) {
        if (!isReadAttribute(a)) {
            continue;
        }
        const GltfAccessor& acc = doc.accessors[static_cast<size_t>(a.accessor)];
        const uint32_t components = core::gltfComponentCount(acc.type);
        // Each attribute is copied into all n vertices before the next attribute is read; an
        // element whose read fails is left as it was.
        for (uint64_t i = 0; i < n; ++i) {
            core::Vertex& v = mesh.vertices[base + i];
            SkinVertexWeights& w = out.vertexWeights[base + i];
            float f[4] = {0, 0, 0, 0};
            switch (a.kind) {
            case GltfAttributeKind::Position:
                // Only the accessor's own components are copied, so a two-component position
                // leaves z untouched; an accessor with more than three components skips the
                // attribute.
                if (components <= 3 && core::readGltfAccessorFloat(doc, acc, i, f, 3)) {
                    float* dst[3] = {&v.position.x, &v.position.y, &v.position.z};
                    for (uint32_t c = 0; c < components; ++c) {
                        *dst[c] = f[c];
                    }
                }
                break;
            case GltfAttributeKind::Normal:
                if (components <= 3 && core::readGltfAccessorFloat(doc, acc, i, f, 3)) {
                    float* dst[3] = {&v.normal.x, &v.normal.y, &v.normal.z};
                    for (uint32_t c = 0; c < components; ++c) {
                        *dst[c] = f[c];
                    }
                }
                break;
            case GltfAttributeKind::Tangent:
                // Tangents accept any component count, and at most three components are copied.
                if (core::readGltfAccessorFloat(doc, acc, i, f, 4)) {
                    float* dst[3] = {&v.tangent.x, &v.tangent.y, &v.tangent.z};
                    for (uint32_t c = 0; c < components && c < 3; ++c) {
                        *dst[c] = f[c]; // the handedness sign is not kept
                    }
                }
                break;
            case GltfAttributeKind::Texcoord:
                if (components <= 2 && core::readGltfAccessorFloat(doc, acc, i, f, 2)) {
                    float* dst[2] = {&v.uv.x, &v.uv.y};
                    for (uint32_t c = 0; c < components; ++c) {
                        *dst[c] = f[c];
                    }
                }
                break;
            case GltfAttributeKind::Color:
                // Only three-component colours are taken. Any other count leaves the vertex colour
                // as it was, and the base colour factor below still scales it.
                if (components == 3 && core::readGltfAccessorFloat(doc, acc, i, f, 3)) {
                    v.color = {f[0], f[1], f[2]};
                }
                break;
            case GltfAttributeKind::Joints: {
                uint32_t j[4] = {0, 0, 0, 0};
                if (core::readGltfAccessorUint(doc, acc, i, j, 4)) {
                    for (uint32_t c = 0; c < components; ++c) {
                        // The palette has one matrix per joint: an index past it would read
                        // outside the palette.
                        if (j[c] >= jointCount) {
                            // Example: with 20 joints, an index of 25 becomes 19; with no joints,
                            // every index becomes 0.
                            j[c] = jointCount > 0 ? jointCount - 1 : 0;
                            clampedJoints = true;
                        }
                        w.jointIndices[c] = j[c];
                        v.jointIndices[c] = static_cast<float>(j[c]);
                    }
                }
                break;
            }
            case GltfAttributeKind::Weights:
                if (core::readGltfAccessorFloat(doc, acc, i, f, 4)) {
                    for (uint32_t c = 0; c < components; ++c) {
                        w.weights[c] = f[c];
                        v.weights[c] = f[c];
                    }
                }
                break;
            default:
                break;
            }
        }
    }

    // The factor's x, y and z scale the colour of every vertex of this primitive, including
    // vertices without a COLOR attribute; its w is not used.
    if (material && material->hasPbrMetallicRoughness) {
        const core::Vec4& factor = material->baseColorFactor;
        for (uint64_t i = 0; i < n; ++i) {
            core::Vec3& c = mesh.vertices[base + i].color;
            c = {c.x * factor.x, c.y * factor.y, c.z * factor.z};
        }
    }

    // Indices are shifted by base so they address this primitive's vertices within the shared
    // array; firstIndex marks where its range starts.
    const uint64_t firstIndex = mesh.indices.size;
    if (prim.indices >= 0) {
        for (uint32_t i : indices) {
            mesh.indices.push_back(static_cast<uint32_t>(base) + i);
        }
    } else {
        // Without an index accessor, the vertices are taken in order as triangles: n = 8 gives the
        // indices base through base+5.
        for (uint64_t i = 0; i < n - n % 3; ++i) { // an incomplete last triangle is dropped
            mesh.indices.push_back(static_cast<uint32_t>(base + i));
        }
    }
    // The range keeps this primitive's own texture paths, even when the mesh-wide ones came from
    // an earlier primitive.
    core::SubMeshRange range;
    range.firstIndex = static_cast<uint32_t>(firstIndex);
    range.indexCount = static_cast<uint32_t>(mesh.indices.size - firstIndex);
    range.diffuseTexturePath = diffuse;
    range.normalTexturePath = normal;
    range.roughnessTexturePath = roughness;
    mesh.subMeshRanges.push_back(std::move(range));
}

} // namespace

// positionOf maps a glTF node index to its position in skin.joints, which turns a node's parent
// node index into a parent position. Example: with joints {5, 7, 9}, where node 9's parent is node
// 7, joint 2 gets parent 1. A parent that is not a joint gives -1. Translation and rotation are
// taken only when the node has them; otherwise the SkinJoint defaults stay.
void appendJointsFromGltfSkin(const GltfDocument& document, const core::GltfSkin& skin, SkinData& out)
{
    out.joints.reserve(out.joints.size + skin.joints.size());
    std::unordered_map<int32_t, int32_t> positionOf;
    for (size_t j = 0; j < skin.joints.size(); ++j) {
        positionOf[skin.joints[j]] = static_cast<int32_t>(j); // a repeated node keeps its later slot
    }
    for (size_t j = 0; j < skin.joints.size(); ++j) {
        const core::GltfNode& node = document.nodes[static_cast<size_t>(skin.joints[j])];
        SkinJoint joint;
        joint.index = static_cast<int32_t>(j);
        const auto parent = positionOf.find(node.parent);
        // The node.parent >= 0 test keeps a node without a parent as a root, whatever the map
        // holds.
        joint.parent = (node.parent >= 0 && parent != positionOf.end()) ? parent->second : -1;
        // Unnamed nodes are named by their position, e.g. Joint3.
        joint.name = node.name.empty() ? "Joint" + std::to_string(j) : node.name;
        if (node.hasTranslation) {
            joint.bindPosition = node.translation;
        }
        if (node.hasRotation) {
            joint.restEuler = quaternionToEuler(node.rotation);
        }
        out.joints.push_back(std::move(joint));
    }
}

// Follows the texture to its source image. A negative texture or source, or an image with neither
// a uri nor a buffer view, gives an empty path. Example: embedded image 2 of models/hero.glb, with
// dir models, becomes models/hero_img2.png.
std::string resolveGltfTextureImagePath(const GltfDocument& document, const std::string& gltfPath,
                                        const std::filesystem::path& dir, int32_t texture)
{
    if (texture < 0) {
        return "";
    }
    const int32_t source = document.textures[static_cast<size_t>(texture)].source;
    if (source < 0) {
        return "";
    }
    const core::GltfImage& image = document.images[static_cast<size_t>(source)];
    if (image.hasUri) {
        return (dir / image.uri).string();
    }
    if (image.bufferView < 0) {
        return "";
    }
    return core::gltfEmbeddedImageFile(
        document, image.bufferView,
        dir / (std::filesystem::path(gltfPath).stem().string() + "_img" + std::to_string(source) + ".png"));
}

// The name and the metallic-roughness flag are set before the skin check, so a document without
// skins still leaves them on out when this returns false. jointCount comes from the first skin
// only and bounds the joint indices of every imported primitive.
bool loadSkinFromGltf(const std::string& path, SkinData& out)
{
    std::unique_ptr<GltfDocument> doc = core::loadGltfDocumentWithDecodedBuffers(path, "Skin");
    if (!doc) {
        return false;
    }
    out.name = path;
    out.usesGltfMetallicRoughness = true;
    if (doc->skins.empty()) {
        Logger::log(LogLevel::Error, "GLTF Skin has no skins: " + path);
        return false;
    }
    const core::GltfSkin& skin = doc->skins[0];
    appendJointsFromGltfSkin(*doc, skin, out);
    const uint32_t jointCount = static_cast<uint32_t>(skin.joints.size());
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();

    std::vector<uint32_t> indices;
    // indices is reused for every primitive; checkPrimitive clears and refills it before
    // importPrimitive reads it.
    for (size_t nodeIndex : chooseMeshNodes(*doc)) {
        const core::GltfMesh& mesh = doc->meshes[static_cast<size_t>(doc->nodes[nodeIndex].mesh)];
        for (size_t p = 0; p < mesh.primitives.size(); ++p) {
            const core::GltfPrimitive& prim = mesh.primitives[p];
            // Primitives in any other mode are skipped without a log line.
            if (prim.mode != core::GltfPrimitiveMode::Triangles) {
                continue;
            }
            uint64_t vertexCount = 0;
            const std::string problem = checkPrimitive(*doc, prim, vertexCount, indices);
            if (!problem.empty()) {
                Logger::log(LogLevel::Warn, "GLTF Skin: skipping primitive " + std::to_string(p) + " of mesh '" +
                                                mesh.name + "' because " + problem + ": " + path);
                continue;
            }
            // Reset for each primitive, so every primitive with clamped indices logs its own
            // warning.
            bool clamped = false;
            importPrimitive(*doc, path, dir, prim, vertexCount, indices, jointCount, clamped, out);
            if (clamped) {
                Logger::log(LogLevel::Warn, "GLTF Skin: joint indices beyond the skin's " + std::to_string(jointCount) +
                                                " joints clamped in primitive " + std::to_string(p) + " of mesh '" +
                                                mesh.name + "': " + path);
            }
        }
    }

    // Runs once over the combined mesh, after every primitive has been appended.
    core::MeshLoader::generateMissingVertexNormals(out.mesh);
    core::MeshLoader::generateMissingVertexTangents(out.mesh);
    Logger::log(LogLevel::Info, "Loaded GLTF Skin: " + path + " (Joints: " + std::to_string(out.joints.size) +
                                    ", Vertices: " + std::to_string(out.mesh.vertices.size) + ")");
    return true;
}

} // namespace vendrel::asset
