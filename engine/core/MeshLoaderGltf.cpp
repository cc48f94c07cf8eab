/*
 * Imports glTF documents into MeshData. loadGLTF loads the document and totals what its mesh nodes
 * would place, refusing the file against the vertex and index caps before reserving anything. It
 * then walks the nodes in order: each triangle-list primitive has its declarations checked, its
 * geometry copied in the node's world space, and a sub-mesh range recorded with resolved texture
 * paths. Embedded images resolve to a "<stem>_img<N>.png" already beside the model, or to a cache
 * file named by the FNV-1a hash of their bytes and written atomically. Missing normals and
 * tangents are generated last, over all of `out`.
 */
#include "engine/core/AtomicFileWrite.h"
#include "engine/core/GltfDocumentLoading.h"
#include "engine/core/ImageFileCheck.h"
#include "engine/core/Logger.h"
#include "engine/core/MeshLoader.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>
#include <vector>

namespace vendrel::core {

namespace fs = std::filesystem;

namespace {

// Uses only the upper-left 3x3 of `m`, so translation is ignored, as directions such as normals
// and tangents need; indexing is column-major as in Mat4.
Vec3 multiply3x3(const Mat4& m, const Vec3& v)
{
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

// A zero vector stays zero instead of turning into NaN, so the later generation pass sees it as
// missing (squared length below 0.25) and fills it.
Vec3 normalizedIfNonZero(const Vec3& v)
{
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

// Room for `count` elements; past the capacity it at least doubles, so many appends cost linear time.
template <typename T>
void reserveGrowing(Array<T>& array, uint64_t count)
{
    if (count > array.capacity) {
        // With capacity 100, a count of 120 reserves 200, while a count of 300 reserves exactly
        // 300.
        array.reserve(std::max(count, array.capacity * 2));
    }
}

// Why the primitive cannot be imported, judged from its declarations alone, or "" when it may be: it
// needs attributes, all of them (read or not) readable and with the first one's count.
std::string checkPrimitiveDeclarations(const GltfDocument& doc, const GltfPrimitive& primitive, uint64_t& count)
{
    if (primitive.attributes.empty()) {
        return "it has no attributes";
    }
    // The first attribute fixes the count every attribute must match; when there are no
    // attributes, `count` keeps the caller's value.
    count = doc.accessors[size_t(primitive.attributes[0].accessor)].count;
    for (const GltfAttribute& attribute : primitive.attributes) {
        const GltfAccessor& accessor = doc.accessors[size_t(attribute.accessor)];
        if (!accessor.valid) {
            return "attribute " + attribute.name + " is unreadable";
        }
        if (accessor.count != count) {
            return "attribute " + attribute.name + " has " + std::to_string(accessor.count) + " elements, not " +
                   std::to_string(count);
        }
    }
    // Indices and sub-mesh starts are 32-bit, so larger counts cannot be addressed.
    return count > UINT32_MAX ? "too many vertices" : "";
}

// The accessors one primitive's vertices are read from; an attribute whose elements are wider than
// the vertex field contributes nothing, and a later attribute of a kind replaces an earlier one.
struct VertexSources {
    // One reader per vertex field; a flag is set only after its reader opened and is never
    // cleared.
    GltfAccessorReader position, normal, tangent, uv, colour;
    bool hasPosition = false, hasNormal = false, hasTangent = false, hasUv = false, hasColour = false;

    void open(const GltfDocument& doc, const GltfPrimitive& primitive)
    {
        for (const GltfAttribute& attribute : primitive.attributes) {
            const GltfAccessor& accessor = doc.accessors[size_t(attribute.accessor)];
            const uint32_t components = gltfComponentCount(accessor.type);
            auto take = [&](GltfAccessorReader& reader, bool& has, uint32_t slots) {
                // A wider element, such as a VEC4 position, is skipped; a failed open leaves the
                // flag as it was.
                if (components <= slots && reader.open(doc, accessor)) {
                    has = true;
                }
            };
            switch (attribute.kind) {
            case GltfAttributeKind::Position:
                take(position, hasPosition, 3);
                break;
            case GltfAttributeKind::Normal:
                take(normal, hasNormal, 3);
                break;
            case GltfAttributeKind::Tangent:
                // Four slots because glTF tangents are VEC4 with a handedness sign in w; that
                // fourth value is read into e[3] and not stored.
                take(tangent, hasTangent, 4);
                break;
            case GltfAttributeKind::Texcoord:
                // Only the first texture-coordinate set and the first colour set are read.
                if (attribute.setIndex == 0) {
                    take(uv, hasUv, 2);
                }
                break;
            case GltfAttributeKind::Color:
                if (attribute.setIndex == 0) {
                    take(colour, hasColour, 4);
                }
                break;
            default:
                break;
            }
        }
    }
};

// Appends the primitive's vertices and triangle indices in one pass each, checking as it copies:
// finite positions, indices below the vertex count (an incomplete last triangle is dropped, as it
// would shift every later triangle). On a fault nothing stays appended and the reason is returned.
std::string appendPrimitiveGeometry(const GltfDocument& doc, const GltfPrimitive& primitive, uint64_t n,
                                    const Mat4& world, MeshData& out)
{
    const GltfMaterial* material = primitive.material >= 0 ? &doc.materials[size_t(primitive.material)] : nullptr;
    const bool pbr = material && material->hasPbrMetallicRoughness;
    // The base-colour texture's transform applies to the one coordinate set, whatever samples it;
    // v is flipped because images are stored bottom row first.
    float ox = 0, oy = 0, r = 0, sx = 1, sy = 1;
    if (pbr && material->baseColorTexture.hasTransform) {
        const GltfTextureTransform& t = material->baseColorTexture.transform;
        ox = t.offset.x;
        oy = t.offset.y;
        r = t.rotation;
        sx = t.scale.x;
        sy = t.scale.y;
    }
    const float sinR = std::sin(r), cosR = std::cos(r);
    const Vec4 factor = pbr ? material->baseColorFactor : Vec4{1, 1, 1, 1};

    VertexSources sources;
    sources.open(doc, primitive);
    const uint64_t base = out.vertices.size;
    reserveGrowing(out.vertices, base + n);
    // Vertices are built in capacity beyond `size`, and `size` is raised only after the index
    // pass, so any early return leaves nothing appended.
    Vertex* vertices = out.vertices.data + base;
    for (uint64_t i = 0; i < n; ++i) {
        Vertex v;
        float e[4] = {0, 0, 0, 0};
        if (sources.hasPosition) {
            sources.position.readFloats(i, e);
            if (!std::isfinite(e[0]) || !std::isfinite(e[1]) || !std::isfinite(e[2])) {
                return "a position is not finite";
            }
            v.position = world.transformPoint({e[0], e[1], e[2]});
        }
        if (sources.hasNormal) {
            // Cleared before each read so a narrower accessor leaves zeros instead of the previous
            // attribute's values.
            e[0] = e[1] = e[2] = 0;
            sources.normal.readFloats(i, e);
            v.normal = normalizedIfNonZero(multiply3x3(world, {e[0], e[1], e[2]}));
        }
        if (sources.hasTangent) {
            e[0] = e[1] = e[2] = 0;
            sources.tangent.readFloats(i, e);
            v.tangent = normalizedIfNonZero(multiply3x3(world, {e[0], e[1], e[2]}));
        }
        float u = 0, w = 0;
        if (sources.hasUv) {
            e[0] = e[1] = 0;
            sources.uv.readFloats(i, e);
            u = e[0];
            w = e[1];
        }
        // Scale, then rotation by r, then offset, then the v flip. With only ox = 0.5 set, u =
        // 0.25 and w = 0.5 give (0.75, 0.5).
        v.uv = {ox + cosR * (sx * u) + sinR * (sy * w), 1.0f - (oy - sinR * (sx * u) + cosR * (sy * w))};
        if (sources.hasColour) {
            e[0] = e[1] = e[2] = 0;
            sources.colour.readFloats(i, e);
            v.color = {e[0], e[1], e[2]};
        }
        // Only the RGB of the factor is applied. A vertex without colour starts white and so gets
        // the factor itself.
        v.color = {v.color.x * factor.x, v.color.y * factor.y, v.color.z * factor.z};
        // Placement new, because these slots lie past `size` and hold no constructed Vertex yet.
        new (vertices + i) Vertex(v);
    }

    // Without an index accessor the vertices form triangles in order. With n = 7, indices
    // base..base+5 are written and the seventh vertex stays unreferenced.
    if (primitive.indices < 0) {
        const uint64_t corners = n - n % 3;
        reserveGrowing(out.indices, out.indices.size + corners);
        for (uint64_t i = 0; i < corners; ++i) {
            out.indices.data[out.indices.size + i] = uint32_t(base + i);
        }
        out.indices.size += corners;
        out.vertices.size += n;
        return "";
    }
    const GltfAccessor& accessor = doc.accessors[size_t(primitive.indices)];
    GltfAccessorReader indices;
    if (accessor.type != GltfAccessorType::Scalar || !indices.open(doc, accessor)) {
        return "its indices are unreadable";
    }
    const uint64_t kept = accessor.count - accessor.count % 3;
    reserveGrowing(out.indices, out.indices.size + kept);
    uint32_t* written = out.indices.data + out.indices.size;
    // Every index, including those of a dropped incomplete triangle, is range-checked. With count
    // 8, all eight are checked and six are kept.
    for (uint64_t i = 0; i < accessor.count; ++i) {
        const uint32_t index = indices.readUint(i);
        if (index >= n) {
            // Returning here discards the indices written so far along with the vertices, since
            // neither size has moved.
            return "index " + std::to_string(index) + " points past its " + std::to_string(n) + " vertices";
        }
        if (i < kept) {
            // Cannot wrap: the caller refused any primitive with base + n above UINT32_MAX, and
            // index < n.
            written[i] = uint32_t(base) + index;
        }
    }
    out.indices.size += kept;
    out.vertices.size += n;
    return "";
}

// The primitive's textures, recorded once its geometry is in.
void addPrimitiveRange(const GltfDocument& doc, const GltfPrimitive& primitive, uint32_t start, const fs::path& dir,
                       const std::string& stem, MeshData& out)
{
    // The diffuse and roughness paths stay empty without a PBR block, but the normal texture is
    // resolved either way.
    std::string diffusePath, normalPath, roughnessPath;
    const GltfMaterial* material = primitive.material >= 0 ? &doc.materials[size_t(primitive.material)] : nullptr;
    if (material) {
        if (material->hasPbrMetallicRoughness) {
            diffusePath = resolveGltfTexturePath(doc, dir, stem, material->baseColorTexture.texture);
            roughnessPath = resolveGltfTexturePath(doc, dir, stem, material->metallicRoughnessTexture.texture);
        }
        normalPath = resolveGltfTexturePath(doc, dir, stem, material->normalTexture.texture);
        // The mesh-wide paths take the first non-empty path of each kind across primitives. Later
        // primitives only fill kinds still empty.
        for (auto [path, meshPath] : {std::pair{&diffusePath, &out.diffuseTexturePath},
                                      std::pair{&normalPath, &out.normalTexturePath},
                                      std::pair{&roughnessPath, &out.roughnessTexturePath}}) {
            if (!path->empty() && meshPath->empty()) {
                *meshPath = *path;
            }
        }
    }
    out.subMeshRanges.push_back(
        SubMeshRange{start, uint32_t(out.indices.size) - start, diffusePath, normalPath, roughnessPath});
}

struct PlacedGeometry {
    uint64_t vertices = 0;
    uint64_t indices = 0;
};

// What every node's triangle-list primitives would append, from the declarations alone: one mesh
// placed by many nodes counts once per node.
PlacedGeometry placedGeometry(const GltfDocument& doc)
{
    // The totals assume every primitive that passes its declaration check is fully appended.
    // Primitives dropped later only make the real totals smaller.
    PlacedGeometry total;
    for (const GltfNode& node : doc.nodes) {
        if (node.mesh < 0) {
            continue;
        }
        for (const GltfPrimitive& primitive : doc.meshes[size_t(node.mesh)].primitives) {
            uint64_t count = 0;
            if (primitive.mode != GltfPrimitiveMode::Triangles ||
                !checkPrimitiveDeclarations(doc, primitive, count).empty()) {
                continue;
            }
            // Without indices every vertex is a corner. Otherwise a 10-element index accessor
            // contributes 9.
            const uint64_t corners = primitive.indices >= 0 ? doc.accessors[size_t(primitive.indices)].count : count;
            total.vertices += count;
            total.indices += corners - corners % 3;
        }
    }
    return total;
}

} // namespace

uint64_t fnv1a64(std::span<const uint8_t> bytes)
{
    // The standard FNV-1a 64-bit offset basis; the multiplier below is its prime.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t byte : bytes) {
        // XOR comes before the multiply, which is what makes this FNV-1a rather than FNV-1.
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    return hash;
}

std::string gltfEmbeddedImageFileName(std::span<const uint8_t> bytes)
{
    static const char* kDigits = "0123456789abcdef";
    const uint64_t hash = fnv1a64(bytes);
    std::string name = "gltf_embedded_";
    // High nibble first, always 16 digits: a hash of 0x1f yields "000000000000001f".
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
    // The error_code overload makes a filesystem error count as "not there", so the bytes are
    // written anew.
    if (fs::exists(target, ec)) {
        // A cached file that fails the image check is warned about and overwritten below.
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
        // A uri is joined as written; whether the file exists or decodes is not checked here.
        return (dir / fs::path(image.uri)).string();
    }
    if (image.bufferView < 0) {
        return "";
    }
    // With stem "tree" and image 2 this is "tree_img2.png" in the model's directory.
    const fs::path beside = dir / fs::path(stem + "_img" + std::to_string(imageIndex) + ".png");
    std::error_code ec;
    if (fs::exists(beside, ec)) {
        const std::string problem = imageFileProblem(beside);
        if (problem.empty()) {
            return beside.string();
        }
        Logger::log(LogLevel::Warn, "GLTF: ignoring image " + beside.string() + " (" + problem + ")");
    }
    // The name hashes the view's bytes, so the same embedded image in different models maps to one
    // cache file in a directory.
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

    const PlacedGeometry placed = placedGeometry(*document);
    // What `out` already holds counts too. With 4,000,000 vertices present, a file placing 300,000
    // exceeds the 4,194,304 cap and is refused.
    if (out.vertices.size + placed.vertices > MeshLoader::kMaxGltfVertices ||
        out.indices.size + placed.indices > MeshLoader::kMaxGltfIndices) {
        Logger::log(LogLevel::Error, "GLTF " + pathText + ": refused, its nodes place " +
                                         std::to_string(placed.vertices) + " vertices and " +
                                         std::to_string(placed.indices) + " indices (at most " +
                                         std::to_string(MeshLoader::kMaxGltfVertices) + " and " +
                                         std::to_string(MeshLoader::kMaxGltfIndices) + ")");
        return false;
    }
    // Reserving once up front means reserveGrowing inside appendPrimitiveGeometry normally finds
    // room already.
    out.vertices.reserve(out.vertices.size + placed.vertices);
    out.indices.reserve(out.indices.size + placed.indices);

    // One world matrix per node, indexed like document->nodes.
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
            // Non-triangle primitives are skipped without a WARN and were not counted in `placed`.
            if (primitive.mode != GltfPrimitiveMode::Triangles) {
                continue;
            }
            uint64_t count = 0;
            // Captured before any check; a dropped primitive adds no range, so the next range
            // starts from the same index count.
            const uint32_t start = uint32_t(out.indices.size);
            std::string reason = checkPrimitiveDeclarations(*document, primitive, count);
            // Checked against what `out` holds now, so earlier appends, including those from
            // previous calls, count.
            if (reason.empty() && out.vertices.size + count > UINT32_MAX) {
                reason = "the mesh would exceed 2^32 vertices";
            }
            if (reason.empty()) {
                reason = appendPrimitiveGeometry(*document, primitive, count, world, out);
            }
            if (!reason.empty()) {
                Logger::log(LogLevel::Warn, "GLTF " + pathText + ": dropped primitive " + std::to_string(p) +
                                                " of mesh " + std::to_string(node.mesh) + " (" + reason + ")");
                continue;
            }
            addPrimitiveRange(*document, primitive, start, dir, stem, out);
        }
    }
    // These run over the whole of `out`, including vertices from earlier calls; values already
    // present are kept.
    generateMissingVertexNormals(out);
    generateMissingVertexTangents(out);
    Logger::log(LogLevel::Info, "Loaded GLTF: " + pathText + " (Vertices: " + std::to_string(out.vertices.size) + ")");
    return true;
}

} // namespace vendrel::core
