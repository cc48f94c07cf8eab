#include "engine/core/AtomicFileWrite.h"
#include "engine/core/GltfDocumentLoading.h"
#include "engine/core/ImageFileCheck.h"
#include "engine/core/Logger.h"
#include "engine/core/MeshLoader.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

namespace vendrel::core {

namespace fs = std::filesystem;

namespace {

// The attribute data one primitive contributes, checked before anything is appended.
struct PrimitiveData {
    uint64_t count = 0;
    std::vector<uint32_t> indices;
    bool indexed = false;
};

// Unpacks `accessor` when its elements fit `slots` floats; `components` receives their count.
// An accessor with wider elements contributes nothing, as an element read could not hold them.
bool unpackUpTo(const GltfDocument& doc, const GltfAccessor& accessor, uint32_t slots, std::vector<float>& out,
                uint32_t& components)
{
    components = gltfComponentCount(accessor.type);
    if (components > slots) {
        out.clear();
        return true;
    }
    return unpackGltfAccessorFloats(doc, accessor, out);
}

Vec3 multiply3x3(const Mat4& m, const Vec3& v)
{
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

Vec3 normalizedIfNonZero(const Vec3& v)
{
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

// Why the primitive cannot be imported, or "" when it can: it needs attributes, all of them (read or
// not) with the first one's count and data inside their views, finite positions, and indices below
// that count. An incomplete last triangle is dropped here (it would shift every later triangle).
std::string checkPrimitive(const GltfDocument& doc, const GltfPrimitive& primitive, PrimitiveData& data)
{
    if (primitive.attributes.empty()) {
        return "it has no attributes";
    }
    data.count = doc.accessors[size_t(primitive.attributes[0].accessor)].count;
    for (const GltfAttribute& attribute : primitive.attributes) {
        const GltfAccessor& accessor = doc.accessors[size_t(attribute.accessor)];
        if (!accessor.valid) {
            return "attribute " + attribute.name + " is unreadable";
        }
        if (accessor.count != data.count) {
            return "attribute " + attribute.name + " has " + std::to_string(accessor.count) + " elements, not " +
                   std::to_string(data.count);
        }
        if (attribute.kind == GltfAttributeKind::Position) {
            std::vector<float> positions;
            if (unpackGltfAccessorFloats(doc, accessor, positions) &&
                !std::all_of(positions.begin(), positions.end(), [](float v) { return std::isfinite(v); })) {
                return "a position is not finite";
            }
        }
    }
    if (data.count > UINT32_MAX) {
        return "too many vertices";
    }
    if (primitive.indices >= 0) {
        data.indexed = true;
        if (!unpackGltfAccessorIndices(doc, doc.accessors[size_t(primitive.indices)], data.indices)) {
            return "its indices are unreadable";
        }
        for (uint32_t index : data.indices) {
            if (index >= data.count) {
                return "index " + std::to_string(index) + " points past its " + std::to_string(data.count) +
                       " vertices";
            }
        }
        data.indices.resize(data.indices.size() - data.indices.size() % 3);
    }
    return "";
}

void importPrimitive(const GltfDocument& doc, const GltfPrimitive& primitive, const PrimitiveData& data,
                     const Mat4& world, const fs::path& dir, const std::string& stem, MeshData& out)
{
    const uint32_t start = uint32_t(out.indices.size);
    std::string diffusePath, normalPath, roughnessPath;
    const GltfMaterial* material = primitive.material >= 0 ? &doc.materials[size_t(primitive.material)] : nullptr;
    if (material) {
        if (material->hasPbrMetallicRoughness) {
            diffusePath = resolveGltfTexturePath(doc, dir, stem, material->baseColorTexture.texture);
            roughnessPath = resolveGltfTexturePath(doc, dir, stem, material->metallicRoughnessTexture.texture);
        }
        normalPath = resolveGltfTexturePath(doc, dir, stem, material->normalTexture.texture);
        for (auto [path, meshPath] : {std::pair{&diffusePath, &out.diffuseTexturePath},
                                      std::pair{&normalPath, &out.normalTexturePath},
                                      std::pair{&roughnessPath, &out.roughnessTexturePath}}) {
            if (!path->empty() && meshPath->empty()) {
                *meshPath = *path;
            }
        }
    }

    const uint64_t n = data.count;
    const uint64_t base = out.vertices.size;
    out.vertices.resize(base + n);
    Vertex* vertices = out.vertices.data + base;

    std::vector<float> values;
    for (const GltfAttribute& attribute : primitive.attributes) {
        const GltfAccessor& accessor = doc.accessors[size_t(attribute.accessor)];
        uint32_t c = 0;
        switch (attribute.kind) {
        case GltfAttributeKind::Position:
            if (unpackUpTo(doc, accessor, 3, values, c) && !values.empty()) {
                for (uint64_t i = 0; i < n; ++i) {
                    float p[3] = {0, 0, 0};
                    std::copy_n(&values[i * c], c, p);
                    vertices[i].position = world.transformPoint({p[0], p[1], p[2]});
                }
            }
            break;
        case GltfAttributeKind::Normal:
        case GltfAttributeKind::Tangent: {
            const bool normal = attribute.kind == GltfAttributeKind::Normal;
            if (unpackUpTo(doc, accessor, normal ? 3 : 4, values, c) && !values.empty()) {
                for (uint64_t i = 0; i < n; ++i) {
                    float v[4] = {0, 0, 0, 0};
                    std::copy_n(&values[i * c], c, v);
                    const Vec3 result = normalizedIfNonZero(multiply3x3(world, {v[0], v[1], v[2]}));
                    (normal ? vertices[i].normal : vertices[i].tangent) = result;
                }
            }
            break;
        }
        case GltfAttributeKind::Texcoord:
            if (attribute.setIndex == 0 && unpackUpTo(doc, accessor, 2, values, c) && !values.empty()) {
                for (uint64_t i = 0; i < n; ++i) {
                    float uv[2] = {0, 0};
                    std::copy_n(&values[i * c], c, uv);
                    vertices[i].uv = {uv[0], uv[1]};
                }
            }
            break;
        case GltfAttributeKind::Color:
            if (attribute.setIndex == 0 && unpackUpTo(doc, accessor, 4, values, c) && !values.empty()) {
                for (uint64_t i = 0; i < n; ++i) {
                    float v[4] = {0, 0, 0, 0};
                    std::copy_n(&values[i * c], c, v);
                    vertices[i].color = {v[0], v[1], v[2]};
                }
            }
            break;
        default:
            break;
        }
    }

    // The base-colour texture's transform applies to the one coordinate set, whatever samples it;
    // v is flipped because images are stored bottom row first.
    float ox = 0, oy = 0, r = 0, sx = 1, sy = 1;
    if (material && material->hasPbrMetallicRoughness && material->baseColorTexture.hasTransform) {
        const GltfTextureTransform& t = material->baseColorTexture.transform;
        ox = t.offset.x;
        oy = t.offset.y;
        r = t.rotation;
        sx = t.scale.x;
        sy = t.scale.y;
    }
    const float s = std::sin(r), c = std::cos(r);
    for (uint64_t i = 0; i < n; ++i) {
        const float u = vertices[i].uv.x, v = vertices[i].uv.y;
        vertices[i].uv = {ox + c * (sx * u) + s * (sy * v), 1.0f - (oy - s * (sx * u) + c * (sy * v))};
    }
    if (material && material->hasPbrMetallicRoughness) {
        const Vec4& f = material->baseColorFactor;
        for (uint64_t i = 0; i < n; ++i) {
            vertices[i].color = {vertices[i].color.x * f.x, vertices[i].color.y * f.y, vertices[i].color.z * f.z};
        }
    }

    if (data.indexed) {
        out.indices.reserve(out.indices.size + data.indices.size());
        for (uint32_t index : data.indices) {
            out.indices.push_back(uint32_t(base) + index);
        }
    } else {
        const uint64_t corners = n - n % 3; // an incomplete last triangle is dropped
        out.indices.reserve(out.indices.size + corners);
        for (uint64_t i = 0; i < corners; ++i) {
            out.indices.push_back(uint32_t(base + i));
        }
    }
    out.subMeshRanges.push_back(
        SubMeshRange{start, uint32_t(out.indices.size) - start, diffusePath, normalPath, roughnessPath});
}

} // namespace

uint64_t fnv1a64(std::span<const uint8_t> bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    return hash;
}

std::string gltfEmbeddedImageFileName(std::span<const uint8_t> bytes)
{
    static const char* kDigits = "0123456789abcdef";
    const uint64_t hash = fnv1a64(bytes);
    std::string name = "gltf_embedded_";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(kDigits[(hash >> shift) & 0xf]);
    }
    return name + ".png";
}

std::string gltfEmbeddedImageFile(const GltfDocument& document, int32_t bufferView, const fs::path& target)
{
    const std::span<const uint8_t> bytes = gltfBufferViewData(document, bufferView);
    if (bufferView < 0 || bytes.size() != document.bufferViews[size_t(bufferView)].byteLength) {
        return ""; // the view lies outside its buffer: there are no image bytes to write
    }
    std::error_code ec;
    if (fs::exists(target, ec)) {
        const std::string problem = imageFileProblem(target);
        if (problem.empty()) {
            return target.string();
        }
        Logger::log(LogLevel::Warn, "GLTF: ignoring cached image " + target.string() + " (" + problem + ")");
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return writeFileAtomically(target.string(), text) ? target.string() : "";
}

std::string resolveGltfTexturePath(const GltfDocument& document, const fs::path& dir, const std::string& stem,
                                   int32_t texture)
{
    if (texture < 0 || size_t(texture) >= document.textures.size()) {
        return "";
    }
    const int32_t imageIndex = document.textures[size_t(texture)].source;
    if (imageIndex < 0) {
        return "";
    }
    const GltfImage& image = document.images[size_t(imageIndex)];
    if (image.hasUri) {
        return (dir / fs::path(image.uri)).string();
    }
    if (image.bufferView < 0) {
        return "";
    }
    const fs::path beside = dir / fs::path(stem + "_img" + std::to_string(imageIndex) + ".png");
    std::error_code ec;
    if (fs::exists(beside, ec)) {
        const std::string problem = imageFileProblem(beside);
        if (problem.empty()) {
            return beside.string();
        }
        Logger::log(LogLevel::Warn, "GLTF: ignoring image " + beside.string() + " (" + problem + ")");
    }
    const std::span<const uint8_t> bytes = gltfBufferViewData(document, image.bufferView);
    return gltfEmbeddedImageFile(document, image.bufferView, dir / fs::path(gltfEmbeddedImageFileName(bytes)));
}

bool MeshLoader::loadGLTF(std::string_view path, MeshData& out)
{
    const std::string pathText(path);
    std::unique_ptr<GltfDocument> document = loadGltfDocumentWithDecodedBuffers(pathText, "file");
    if (!document) {
        return false;
    }
    const fs::path filePath(pathText);
    const fs::path dir = filePath.parent_path();
    const std::string stem = filePath.stem().string();

    const std::vector<Mat4> worlds = gltfNodeWorldTransforms(*document);
    for (size_t nodeIndex = 0; nodeIndex < document->nodes.size(); ++nodeIndex) {
        const GltfNode& node = document->nodes[nodeIndex];
        if (node.mesh < 0) {
            continue;
        }
        const Mat4& world = worlds[nodeIndex];
        const std::vector<GltfPrimitive>& primitives = document->meshes[size_t(node.mesh)].primitives;
        for (size_t p = 0; p < primitives.size(); ++p) {
            const GltfPrimitive& primitive = primitives[p];
            if (primitive.mode != GltfPrimitiveMode::Triangles) {
                continue;
            }
            PrimitiveData data;
            std::string reason = checkPrimitive(*document, primitive, data);
            if (reason.empty() && out.vertices.size + data.count > UINT32_MAX) {
                reason = "the mesh would exceed 2^32 vertices";
            }
            if (!reason.empty()) {
                Logger::log(LogLevel::Warn, "GLTF " + pathText + ": dropped primitive " + std::to_string(p) +
                                                " of mesh " + std::to_string(node.mesh) + " (" + reason + ")");
                continue;
            }
            importPrimitive(*document, primitive, data, world, dir, stem, out);
        }
    }
    generateMissingVertexNormals(out);
    generateMissingVertexTangents(out);
    Logger::log(LogLevel::Info, "Loaded GLTF: " + pathText + " (Vertices: " + std::to_string(out.vertices.size) + ")");
    return true;
}

} // namespace vendrel::core
