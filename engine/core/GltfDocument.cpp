/*
 * Parses glTF 2.0 from JSON or GLB into a GltfDocument, loads its buffers, reads its accessors and
 * computes node transforms. One Reader carries the first failure through the whole JSON walk:
 * parsing mostly goes on after an error, but only the first reason is reported and the document is
 * dropped. Every index field is checked against array sizes counted before the walk, so later code
 * indexes the document's arrays directly. Parent links are then derived and checked to form a
 * forest, which the world-transform functions rely on to terminate. The expected order is
 * parseGltf or parseGltfFile, then loadGltfBuffers, then validateGltfAccessors before any accessor
 * read.
 */
#include "engine/core/GltfDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <type_traits>

namespace vendrel::core {

namespace {

using Json = nlohmann::ordered_json;

// Compared against little-endian reads of the GLB header and chunk headers.
constexpr uint32_t kGlbMagic = 0x46546C67;     // "glTF"
constexpr uint32_t kGlbChunkJson = 0x4E4F534A; // "JSON"
constexpr uint32_t kGlbChunkBin = 0x004E4942;  // "BIN\0"

// Byte-by-byte little-endian assembly, independent of host byte order.
uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Field readers: a missing field keeps the default; a present field of the wrong type fails.
// Logged values are cut: a field may hold a whole data URI.
std::string shortDump(const Json& value)
{
    // Text over 60 characters is cut and marked with "...", so failure reasons stay short.
    std::string text = value.dump();
    constexpr size_t kMax = 60;
    return text.size() <= kMax ? text : text.substr(0, kMax) + "...";
}

// Collects the outcome of many field reads: ok drops to false on the first bad field and reason
// keeps that first message, so callers can read a whole object and check once.
class Reader {
public:
    bool ok = true;
    std::string reason; // the first failure

    // Only the first failure sets reason; later ones just keep ok false.
    void fail(std::string why)
    {
        if (ok) {
            reason = std::move(why);
        }
        ok = false;
    }

    void badField(const char* key, const Json& value) { fail(std::string("field '") + key + "' = " + shortDump(value)); }

    // Null both for a missing key, which is not an error, and for a holder that is not an object,
    // which is.
    const Json* member(const Json& object, const char* key)
    {
        if (!object.is_object()) {
            fail(std::string("expected an object holding '") + key + "', got " + shortDump(object));
            return nullptr;
        }
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    // Accepts unsigned or non-negative signed integers; a float such as 3.5 or a negative number
    // fails and out keeps its value.
    void uint64(const Json& object, const char* key, uint64_t& out)
    {
        if (const Json* v = member(object, key)) {
            if (v->is_number_unsigned()) {
                out = v->get<uint64_t>();
            } else if (v->is_number_integer() && v->get<int64_t>() >= 0) {
                out = uint64_t(v->get<int64_t>());
            } else {
                badField(key, *v);
            }
        }
    }

    // An index into an array of `limit` entries.
    void index(const Json& object, const char* key, int32_t& out, size_t limit)
    {
        if (const Json* v = member(object, key)) {
            out = indexValue(*v, limit, key);
        }
    }

    // Returns the value when 0 <= value < limit, else fails and returns -1; unsigned values are
    // clamped to INT64_MAX first so the signed conversion cannot turn negative. With limit 3, a
    // value of 3 fails with "... is not an index below 3".
    int32_t indexValue(const Json& v, size_t limit, const char* what = "index")
    {
        if (v.is_number_integer() || v.is_number_unsigned()) {
            const int64_t value = v.is_number_unsigned() ? int64_t(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                                                          : v.get<int64_t>();
            if (value >= 0 && uint64_t(value) < limit) {
                return int32_t(value);
            }
        }
        fail(std::string("field '") + what + "' = " + shortDump(v) + " is not an index below " + std::to_string(limit));
        return -1;
    }

    // Only integers within int32 range are taken; anything else fails and leaves out unchanged.
    void int32(const Json& object, const char* key, int32_t& out)
    {
        if (const Json* v = member(object, key)) {
            if (v->is_number_integer() && v->get<int64_t>() >= INT32_MIN && v->get<int64_t>() <= INT32_MAX) {
                out = int32_t(v->get<int64_t>());
            } else {
                badField(key, *v);
            }
        }
    }

    // Any JSON number, narrowed to float.
    void number(const Json& object, const char* key, float& out)
    {
        if (const Json* v = member(object, key)) {
            if (v->is_number()) {
                out = v->get<float>();
            } else {
                badField(key, *v);
            }
        }
    }

    // True only for an array of exactly count numbers; on a non-number element the reader fails
    // with the entries before it already written to out.
    bool floats(const Json& object, const char* key, float* out, size_t count)
    {
        const Json* v = member(object, key);
        if (!v) {
            return false;
        }
        if (!v->is_array() || v->size() != count) {
            badField(key, *v);
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            if (!(*v)[i].is_number()) {
                badField(key, *v);
                return false;
            }
            out[i] = (*v)[i].get<float>();
        }
        return true;
    }

    // Returning true only for a present boolean lets callers record whether the field was given.
    bool boolean(const Json& object, const char* key, bool& out)
    {
        if (const Json* v = member(object, key)) {
            if (v->is_boolean()) {
                out = v->get<bool>();
                return true;
            }
            badField(key, *v);
        }
        return false;
    }

    // The return value doubles as a presence flag, used for hasUri and hasName.
    bool string(const Json& object, const char* key, std::string& out)
    {
        if (const Json* v = member(object, key)) {
            if (v->is_string()) {
                out = v->get<std::string>();
                return true;
            }
            badField(key, *v);
        }
        return false;
    }

    // The array under `key` (nullptr when absent; a non-array fails).
    const Json* array(const Json& object, const char* key)
    {
        const Json* v = member(object, key);
        if (v && !v->is_array()) {
            badField(key, *v);
            return nullptr;
        }
        return v;
    }
};

// Counts without failing: a missing or non-array member counts as 0 and is reported later by
// Reader::array. Counting first lets every index be checked against arrays parsed later in the
// walk, such as a node naming a skin.
size_t arraySize(const Json& root, const char* key)
{
    const auto it = root.find(key);
    return (it != root.end() && it->is_array()) ? it->size() : 0;
}

GltfAccessorType accessorTypeFromName(const std::string& name)
{
    if (name == "SCALAR") return GltfAccessorType::Scalar;
    if (name == "VEC2") return GltfAccessorType::Vec2;
    if (name == "VEC3") return GltfAccessorType::Vec3;
    if (name == "VEC4") return GltfAccessorType::Vec4;
    if (name == "MAT2") return GltfAccessorType::Mat2;
    if (name == "MAT3") return GltfAccessorType::Mat3;
    if (name == "MAT4") return GltfAccessorType::Mat4;
    return GltfAccessorType::Invalid;
}

// Only the six componentType codes glTF defines; a missing field reads as 0 and fails.
bool validComponentType(uint64_t value)
{
    switch (value) {
    case 5120: case 5121: case 5122: case 5123: case 5125: case 5126:
        return true;
    default:
        return false;
    }
}

// Byte width of one component; 0 for anything outside the six types.
uint32_t componentSize(GltfComponentType type)
{
    switch (type) {
    case GltfComponentType::Int8:
    case GltfComponentType::UInt8:
        return 1;
    case GltfComponentType::Int16:
    case GltfComponentType::UInt16:
        return 2;
    case GltfComponentType::UInt32:
    case GltfComponentType::Float:
        return 4;
    default:
        return 0;
    }
}

// Sets kind, and setIndex for numbered sets, from the name; "TEXCOORD_1" becomes Texcoord set 1,
// while "TEXCOORD_" or "TEXCOORD_A" keeps the defaults.
void classifyAttribute(GltfAttribute& attribute)
{
    struct Prefix {
        const char* text;
        GltfAttributeKind kind;
    };
    static const Prefix kSets[] = {{"TEXCOORD_", GltfAttributeKind::Texcoord},
                                   {"COLOR_", GltfAttributeKind::Color},
                                   {"JOINTS_", GltfAttributeKind::Joints},
                                   {"WEIGHTS_", GltfAttributeKind::Weights}};
    const std::string& name = attribute.name;
    if (name == "POSITION") {
        attribute.kind = GltfAttributeKind::Position;
        return;
    }
    if (name == "NORMAL") {
        attribute.kind = GltfAttributeKind::Normal;
        return;
    }
    if (name == "TANGENT") {
        attribute.kind = GltfAttributeKind::Tangent;
        return;
    }
    for (const Prefix& prefix : kSets) {
        const size_t length = std::strlen(prefix.text);
        // The strict size test requires at least one character after the prefix.
        if (name.size() > length && name.compare(0, length, prefix.text) == 0) {
            int32_t set = 0;
            for (size_t i = length; i < name.size(); ++i) {
                // Stopping once set exceeds 100000 keeps the decimal build-up far below int32
                // overflow, so "COLOR_9999999999" stays unclassified.
                if (name[i] < '0' || name[i] > '9' || set > 100000) {
                    return; // not a numbered set: an application-specific attribute
                }
                set = set * 10 + (name[i] - '0');
            }
            attribute.kind = prefix.kind;
            attribute.setIndex = set;
            return;
        }
    }
}

// Looks for the KHR name first and falls back to the EXT name, so a view carrying both uses the
// KHR block.
const Json* meshoptExtension(Reader& reader, const Json& object)
{
    const Json* extensions = reader.member(object, "extensions");
    if (!extensions || !extensions->is_object()) {
        return nullptr;
    }
    if (const Json* ext = reader.member(*extensions, "KHR_meshopt_compression")) {
        return ext;
    }
    return reader.member(*extensions, "EXT_meshopt_compression");
}

// Fills out from an optional texture-info object whose absent fields keep out's defaults; a
// KHR_texture_transform block sets hasTransform even when it has none of its fields.
void parseTextureInfo(Reader& reader, const Json& object, const char* key, GltfTextureInfo& out, size_t textureCount)
{
    const Json* info = reader.member(object, key);
    if (!info) {
        return;
    }
    reader.index(*info, "index", out.texture, textureCount);
    reader.int32(*info, "texCoord", out.texCoord);
    if (const Json* extensions = reader.member(*info, "extensions")) {
        if (const Json* transform = reader.member(*extensions, "KHR_texture_transform")) {
            out.hasTransform = true;
            reader.floats(*transform, "offset", &out.transform.offset.x, 2);
            reader.number(*transform, "rotation", out.transform.rotation);
            reader.floats(*transform, "scale", &out.transform.scale.x, 2);
            reader.int32(*transform, "texCoord", out.transform.texCoord);
        }
    }
}

// Extensions this reader implements; a file that requires any other is refused rather than loaded
// as garbage (compressed geometry read as plain data).
bool extensionImplemented(const std::string& name)
{
    return name == "KHR_meshopt_compression" || name == "EXT_meshopt_compression" || name == "KHR_texture_transform" ||
           name == "KHR_mesh_quantization";
}

// Every node has at most one parent and no node is its own ancestor. Linear: each node is walked once.
bool checkNodeForest(GltfDocument& doc, Reader& r)
{
    // First pass: records each child's parent and rejects a second parent or a node listing
    // itself; a node counts as parentless while parent is negative.
    for (size_t i = 0; i < doc.nodes.size(); ++i) {
        for (int32_t child : doc.nodes[i].children) {
            if (child < 0) {
                return false;
            }
            if (doc.nodes[size_t(child)].parent >= 0 || size_t(child) == i) {
                r.fail("node " + std::to_string(child) + " has two parents or is its own child");
                return false;
            }
            doc.nodes[size_t(child)].parent = int32_t(i);
        }
    }
    // 0 unvisited, 1 on the current walk, 2 known to reach a root.
    std::vector<uint8_t> state(doc.nodes.size(), 0);
    std::vector<size_t> walk;
    // Second pass follows parent links from each node until a root, a node already known to reach
    // a root, or a node on the current walk, which means a cycle. With node 0 listing child 1 and
    // node 1 listing child 0, the walk from 0 marks 0 and 1 and then meets 0 again.
    for (size_t start = 0; start < doc.nodes.size(); ++start) {
        walk.clear();
        int32_t n = int32_t(start);
        while (n >= 0 && state[size_t(n)] == 0) {
            state[size_t(n)] = 1;
            walk.push_back(size_t(n));
            n = doc.nodes[size_t(n)].parent;
        }
        if (n >= 0 && state[size_t(n)] == 1) {
            r.fail("cycle at node " + std::to_string(n));
            return false;
        }
        // Marking the whole walk finished stops later starts from walking it again, which keeps
        // the total work linear.
        for (size_t w : walk) {
            state[w] = 2;
        }
    }
    return true;
}

// Fills doc from root and returns r.ok. It returns early only for a root that is not an object, an
// unsupported version, an unsupported required extension or a broken node forest; other failures
// are recorded and reading goes on.
bool parseJson(const Json& root, GltfDocument& doc, Reader& r)
{
    if (!root.is_object()) {
        r.fail("the document is not a JSON object");
        return false;
    }
    // Counted before any array is parsed, so an index may point forward, for instance a primitive
    // naming a material.
    const size_t bufferCount = arraySize(root, "buffers");
    const size_t viewCount = arraySize(root, "bufferViews");
    const size_t accessorCount = arraySize(root, "accessors");
    const size_t imageCount = arraySize(root, "images");
    const size_t textureCount = arraySize(root, "textures");
    const size_t materialCount = arraySize(root, "materials");
    const size_t meshCount = arraySize(root, "meshes");
    const size_t nodeCount = arraySize(root, "nodes");
    const size_t skinCount = arraySize(root, "skins");

    if (const Json* asset = r.member(root, "asset")) {
        std::string version;
        r.string(*asset, "version", version);
        // Only the first character of asset.version is checked: "1.0" is refused, "2.1" accepted,
        // and a missing version passes.
        if (!version.empty() && version[0] == '1') {
            r.fail("glTF 1.0 is not supported");
            return false;
        }
        if (!version.empty() && version[0] != '2') {
            r.fail("glTF version " + version.substr(0, 20) + " is not supported");
            return false;
        }
    }
    // A non-string entry is refused like an unknown extension.
    if (const Json* required = r.array(root, "extensionsRequired")) {
        for (const Json& name : *required) {
            if (!name.is_string() || !extensionImplemented(name.get<std::string>())) {
                r.fail("required extension " + shortDump(name) + " is not supported");
                return false;
            }
        }
    }

    if (const Json* buffers = r.array(root, "buffers")) {
        for (const Json& b : *buffers) {
            GltfBuffer& buffer = doc.buffers.emplace_back();
            // hasUri lets loadBuffer tell a URI buffer from a GLB BIN buffer.
            buffer.hasUri = r.string(b, "uri", buffer.uri);
            r.uint64(b, "byteLength", buffer.byteLength);
        }
    }

    if (const Json* views = r.array(root, "bufferViews")) {
        for (const Json& v : *views) {
            GltfBufferView& view = doc.bufferViews.emplace_back();
            // Reader::index treats an absent key as fine, so the explicit check below makes a
            // missing buffer a failure while view.buffer stays -1.
            view.buffer = -1;
            if (!r.member(v, "buffer")) {
                r.fail("a bufferView has no buffer");
            }
            r.index(v, "buffer", view.buffer, bufferCount);
            r.uint64(v, "byteOffset", view.byteOffset);
            r.uint64(v, "byteLength", view.byteLength);
            uint64_t stride = 0;
            r.uint64(v, "byteStride", stride);
            // Strides above 255 fail; the narrowed value is then never used because the document
            // is dropped.
            if (stride > 255) {
                r.fail("bufferView byteStride " + std::to_string(stride) + " exceeds 255");
            }
            view.byteStride = uint32_t(stride);
            // With a compression block present the view's bytes need decoding before use;
            // gltfBufferViewData prefers decoded bytes once they exist.
            if (const Json* ext = meshoptExtension(r, v)) {
                GltfMeshoptCompression& m = view.meshopt;
                view.hasMeshopt = true;
                if (!r.member(*ext, "buffer")) {
                    r.fail("a meshopt extension has no buffer");
                }
                r.index(*ext, "buffer", m.buffer, bufferCount);
                r.uint64(*ext, "byteOffset", m.byteOffset);
                r.uint64(*ext, "byteLength", m.byteLength);
                r.uint64(*ext, "byteStride", m.byteStride);
                r.uint64(*ext, "count", m.count);
                std::string mode;
                r.string(*ext, "mode", mode);
                // A missing or unknown mode is stored as Invalid instead of failing here.
                m.mode = mode == "ATTRIBUTES" ? GltfMeshoptMode::Attributes
                         : mode == "TRIANGLES" ? GltfMeshoptMode::Triangles
                         : mode == "INDICES"   ? GltfMeshoptMode::Indices
                                               : GltfMeshoptMode::Invalid;
                // An absent filter reads as NONE.
                std::string filter = "NONE";
                r.string(*ext, "filter", filter);
                m.filter = filter == "NONE"          ? GltfMeshoptFilter::None
                           : filter == "OCTAHEDRAL"  ? GltfMeshoptFilter::Octahedral
                           : filter == "QUATERNION"  ? GltfMeshoptFilter::Quaternion
                           : filter == "EXPONENTIAL" ? GltfMeshoptFilter::Exponential
                           : filter == "COLOR"       ? GltfMeshoptFilter::Color
                                                     : GltfMeshoptFilter::Invalid;
            }
        }
    }

    if (const Json* accessors = r.array(root, "accessors")) {
        for (const Json& a : *accessors) {
            GltfAccessor& accessor = doc.accessors.emplace_back();
            // A negative bufferView means no view to the accessor code, which then reads zeros
            // plus any sparse values.
            r.index(a, "bufferView", accessor.bufferView, viewCount);
            r.uint64(a, "byteOffset", accessor.byteOffset);
            uint64_t componentType = 0;
            r.uint64(a, "componentType", componentType);
            // A missing componentType stays 0 and fails here.
            if (!validComponentType(componentType)) {
                r.fail("accessor componentType " + std::to_string(componentType) + " is not valid");
            }
            accessor.componentType = GltfComponentType(componentType);
            r.boolean(a, "normalized", accessor.normalized);
            r.uint64(a, "count", accessor.count);
            std::string type;
            r.string(a, "type", type);
            accessor.type = accessorTypeFromName(type);
            // A missing type gives an empty name, which maps to Invalid and fails.
            if (accessor.type == GltfAccessorType::Invalid) {
                r.fail("accessor type '" + type.substr(0, 20) + "' is not valid");
            }
            if (const Json* sparse = r.member(a, "sparse")) {
                GltfAccessorSparse& s = accessor.sparse;
                accessor.hasSparse = true;
                r.uint64(*sparse, "count", s.count);
                const Json* indices = r.member(*sparse, "indices");
                const Json* values = r.member(*sparse, "values");
                if (!indices || !values) {
                    r.fail("a sparse accessor lacks indices or values");
                    // continue skips only the rest of this accessor; the walk goes on with r.ok
                    // already false.
                    continue;
                }
                r.index(*indices, "bufferView", s.indicesBufferView, viewCount);
                r.uint64(*indices, "byteOffset", s.indicesByteOffset);
                uint64_t indexType = 0;
                r.uint64(*indices, "componentType", indexType);
                // Sparse indices must use one of the three unsigned integer component types.
                if (indexType != 5121 && indexType != 5123 && indexType != 5125) {
                    r.fail("sparse indices componentType " + std::to_string(indexType) + " is not valid");
                }
                s.indicesComponentType = GltfComponentType(indexType);
                r.index(*values, "bufferView", s.valuesBufferView, viewCount);
                r.uint64(*values, "byteOffset", s.valuesByteOffset);
                // A sparse block needs both views, since Reader::index alone accepts their
                // absence.
                if (s.indicesBufferView < 0 || s.valuesBufferView < 0) {
                    r.fail("a sparse accessor lacks its bufferViews");
                }
            }
        }
    }

    if (const Json* images = r.array(root, "images")) {
        for (const Json& i : *images) {
            GltfImage& image = doc.images.emplace_back();
            r.string(i, "name", image.name);
            // hasUri and bufferView record where the image bytes live; neither is required.
            image.hasUri = r.string(i, "uri", image.uri);
            r.index(i, "bufferView", image.bufferView, viewCount);
            r.string(i, "mimeType", image.mimeType);
        }
    }

    if (const Json* textures = r.array(root, "textures")) {
        for (const Json& t : *textures) {
            GltfTexture& texture = doc.textures.emplace_back();
            // source is optional and keeps its default when absent.
            r.index(t, "source", texture.source, imageCount);
        }
    }

    if (const Json* materials = r.array(root, "materials")) {
        for (const Json& m : *materials) {
            GltfMaterial& material = doc.materials.emplace_back();
            r.string(m, "name", material.name);
            if (const Json* pbr = r.member(m, "pbrMetallicRoughness")) {
                material.hasPbrMetallicRoughness = true;
                // baseColorFactor must have exactly four numbers; an absent one keeps the default.
                r.floats(*pbr, "baseColorFactor", &material.baseColorFactor.x, 4);
                parseTextureInfo(r, *pbr, "baseColorTexture", material.baseColorTexture, textureCount);
                parseTextureInfo(r, *pbr, "metallicRoughnessTexture", material.metallicRoughnessTexture,
                                 textureCount);
            }
            // normalTexture sits on the material itself, not inside pbrMetallicRoughness.
            parseTextureInfo(r, m, "normalTexture", material.normalTexture, textureCount);
        }
    }

    if (const Json* meshes = r.array(root, "meshes")) {
        for (const Json& m : *meshes) {
            GltfMesh& mesh = doc.meshes.emplace_back();
            r.string(m, "name", mesh.name);
            const Json* primitives = r.array(m, "primitives");
            // A mesh without primitives is kept with none; a non-array primitives value has
            // already failed the reader.
            if (!primitives) {
                continue;
            }
            for (const Json& p : *primitives) {
                GltfPrimitive& primitive = mesh.primitives.emplace_back();
                r.index(p, "indices", primitive.indices, accessorCount);
                r.index(p, "material", primitive.material, materialCount);
                // An absent mode reads as 4, the glTF default; values above 6 fail.
                uint64_t mode = 4;
                r.uint64(p, "mode", mode);
                if (mode > 6) {
                    r.fail("primitive mode " + std::to_string(mode) + " is not valid");
                }
                primitive.mode = GltfPrimitiveMode(mode);
                const Json* attributes = r.member(p, "attributes");
                if (!attributes || !attributes->is_object()) {
                    r.fail("a primitive has no attributes object");
                    continue;
                }
                // Attributes come in file order because Json is ordered_json; each value must be
                // an accessor index, checked by indexValue.
                for (auto it = attributes->begin(); it != attributes->end(); ++it) {
                    GltfAttribute& attribute = primitive.attributes.emplace_back();
                    attribute.name = it.key();
                    attribute.accessor = r.indexValue(it.value(), accessorCount, "attributes");
                    classifyAttribute(attribute);
                }
            }
        }
    }

    if (const Json* nodes = r.array(root, "nodes")) {
        for (const Json& n : *nodes) {
            GltfNode& node = doc.nodes.emplace_back();
            r.string(n, "name", node.name);
            r.index(n, "mesh", node.mesh, meshCount);
            r.index(n, "skin", node.skin, skinCount);
            // The presence flags let gltfNodeLocalTransform choose between the matrix and
            // translation, rotation and scale.
            node.hasMatrix = r.floats(n, "matrix", node.matrix.m, 16);
            node.hasTranslation = r.floats(n, "translation", &node.translation.x, 3);
            node.hasRotation = r.floats(n, "rotation", &node.rotation.x, 4);
            node.hasScale = r.floats(n, "scale", &node.scale.x, 3);
            if (const Json* children = r.array(n, "children")) {
                for (const Json& c : *children) {
                    // Only children are read from the file; parent links are derived from them in
                    // checkNodeForest.
                    node.children.push_back(r.indexValue(c, nodeCount, "children"));
                }
            }
        }
    }
    // Runs only while r.ok, so a child index already rejected and stored as -1 never reaches the
    // forest check.
    if (r.ok && !checkNodeForest(doc, r)) {
        return false;
    }

    if (const Json* skins = r.array(root, "skins")) {
        for (const Json& s : *skins) {
            GltfSkin& skin = doc.skins.emplace_back();
            r.string(s, "name", skin.name);
            r.index(s, "inverseBindMatrices", skin.inverseBindMatrices, accessorCount);
            // skeleton is optional; joints must each be a node index.
            r.index(s, "skeleton", skin.skeleton, nodeCount);
            if (const Json* joints = r.array(s, "joints")) {
                for (const Json& j : *joints) {
                    skin.joints.push_back(r.indexValue(j, nodeCount, "joints"));
                }
            }
        }
    }

    if (const Json* animations = r.array(root, "animations")) {
        for (const Json& a : *animations) {
            GltfAnimation& animation = doc.animations.emplace_back();
            animation.hasName = r.string(a, "name", animation.name);
            if (const Json* samplers = r.array(a, "samplers")) {
                for (const Json& s : *samplers) {
                    GltfAnimationSampler& sampler = animation.samplers.emplace_back();
                    r.index(s, "input", sampler.input, accessorCount);
                    r.index(s, "output", sampler.output, accessorCount);
                    // An absent interpolation reads as LINEAR, and so does any unknown name,
                    // without failing.
                    std::string interpolation = "LINEAR";
                    r.string(s, "interpolation", interpolation);
                    sampler.interpolation = interpolation == "STEP"          ? GltfInterpolation::Step
                                            : interpolation == "CUBICSPLINE" ? GltfInterpolation::CubicSpline
                                                                             : GltfInterpolation::Linear;
                    // Input and output have no default that makes sense, so their absence fails.
                    if (sampler.input < 0 || sampler.output < 0) {
                        r.fail("an animation sampler lacks input or output");
                    }
                }
            }
            if (const Json* channels = r.array(a, "channels")) {
                for (const Json& c : *channels) {
                    GltfAnimationChannel& channel = animation.channels.emplace_back();
                    // Checked against this animation's samplers, which are parsed before its
                    // channels.
                    r.index(c, "sampler", channel.sampler, animation.samplers.size());
                    if (channel.sampler < 0) {
                        r.fail("an animation channel has no sampler");
                    }
                    if (const Json* target = r.member(c, "target")) {
                        r.index(*target, "node", channel.targetNode, nodeCount);
                        std::string path;
                        r.string(*target, "path", path);
                        // An unknown or missing path is stored as Invalid rather than failing.
                        channel.path = path == "translation" ? GltfAnimationPath::Translation
                                       : path == "rotation"  ? GltfAnimationPath::Rotation
                                       : path == "scale"     ? GltfAnimationPath::Scale
                                       : path == "weights"   ? GltfAnimationPath::Weights
                                                             : GltfAnimationPath::Invalid;
                    } else {
                        r.fail("an animation channel has no target");
                    }
                }
            }
        }
    }
    return r.ok;
}

// Parses with exceptions off, so malformed text gives a discarded value instead of throwing. A
// false result or r.ok false both reject the document, reported as "invalid document" when no
// reason was recorded.
std::unique_ptr<GltfDocument> parseJsonText(std::span<const uint8_t> text, std::unique_ptr<GltfDocument> doc,
                                            std::string& reason)
{
    // No parser callback and no exceptions: malformed input is signalled by is_discarded.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        reason = "malformed JSON";
        return nullptr;
    }
    Reader r;
    if (!parseJson(root, *doc, r) || !r.ok) {
        reason = r.reason.empty() ? "invalid document" : r.reason;
        return nullptr;
    }
    return doc;
}

// Splits a GLB into its JSON chunk and first BIN chunk; glbBin keeps the BIN bytes until
// loadBuffer moves them into buffer 0.
std::unique_ptr<GltfDocument> parseGlb(std::span<const uint8_t> bytes, std::string& reason)
{
    // 20 bytes are the 12-byte header plus the first chunk header; the version field must be 2.
    if (bytes.size() < 20 || readLe32(bytes.data()) != kGlbMagic || readLe32(bytes.data() + 4) != 2) {
        reason = "bad GLB header";
        return nullptr;
    }
    // The declared total length must equal the byte count exactly.
    if (readLe32(bytes.data() + 8) != bytes.size()) {
        reason = "GLB length " + std::to_string(readLe32(bytes.data() + 8)) + " disagrees with the file's " +
                 std::to_string(bytes.size()) + " bytes";
        return nullptr;
    }
    auto doc = std::make_unique<GltfDocument>();
    doc->isGlb = true;
    std::span<const uint8_t> json;
    bool haveBin = false;
    size_t offset = 12;
    bool first = true;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 8) {
            reason = "truncated GLB chunk header";
            return nullptr;
        }
        const uint64_t length = readLe32(bytes.data() + offset);
        const uint32_t type = readLe32(bytes.data() + offset + 4);
        offset += 8;
        // Compared against the bytes remaining, so adding length to offset cannot wrap.
        if (length > bytes.size() - offset) {
            reason = "GLB chunk runs past the end of the file";
            return nullptr;
        }
        const std::span<const uint8_t> chunk = bytes.subspan(offset, size_t(length));
        // The first chunk must be JSON; later non-BIN chunks and any second BIN chunk are skipped.
        if (first) {
            if (type != kGlbChunkJson) {
                reason = "the first GLB chunk is not JSON";
                return nullptr;
            }
            json = chunk;
        } else if (type == kGlbChunkBin && !haveBin) {
            doc->glbBin.assign(chunk.begin(), chunk.end());
            haveBin = true;
        }
        first = false;
        offset += size_t(length);
    }
    if (first) {
        reason = "GLB without chunks";
        return nullptr;
    }
    return parseJsonText(json, std::move(doc), reason);
}

// Each %XX becomes the byte it encodes; a % without two hex digits after it is kept: "a%2Fb"
// becomes "a/b".
std::string percentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(char(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Accepts standard and URL-safe base64; padding may only trail, and any other character fails.
// Four characters give 24 bits and so 3 bytes; two give 12 bits, one byte and 4 bits dropped.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != '='; ++i) {
        const int v = value(text[i]);
        if (v < 0) {
            return false;
        }
        accumulator = (accumulator << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(accumulator >> bits));
        }
    }
    for (; i < text.size(); ++i) {
        if (text[i] != '=') {
            return false;
        }
    }
    return true;
}

// The file size comes from seeking to its end; an empty file reads as zero bytes and succeeds.
bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) {
        return false;
    }
    file.seekg(0, std::ios::beg);
    out.resize(size_t(size));
    if (size > 0 && !file.read(reinterpret_cast<char*>(out.data()), size)) {
        return false;
    }
    return true;
}

// Fills buffer index and on success trims its data to exactly byteLength.
bool loadBuffer(GltfDocument& doc, size_t index, std::string& reason)
{
    GltfBuffer& buffer = doc.buffers[index];
    const std::string name = "buffer " + std::to_string(index);
    // Only buffer 0 of a GLB takes the BIN chunk; other buffers without uri are left unloaded
    // without error.
    if (!buffer.hasUri) {
        if (doc.isGlb && index == 0) {
            if (doc.glbBin.size() < buffer.byteLength) {
                reason = name + ": the GLB BIN chunk holds " + std::to_string(doc.glbBin.size()) + " of " +
                         std::to_string(buffer.byteLength) + " bytes";
                return false;
            }
            // Moves the chunk and clears glbBin, so a second call finds it empty.
            buffer.data = std::move(doc.glbBin);
            doc.glbBin.clear();
            buffer.data.resize(size_t(buffer.byteLength));
            buffer.loaded = true;
        }
        return true;
    }
    if (buffer.uri.rfind("data:", 0) == 0) {
        const size_t comma = buffer.uri.find(',');
        // The header must end in ";base64" right before the comma; the media type is not checked.
        if (comma == std::string::npos || comma < 7 || buffer.uri.compare(comma - 7, 7, ";base64") != 0) {
            reason = name + ": data URI is not base64";
            return false;
        }
        if (!decodeBase64(std::string_view(buffer.uri).substr(comma + 1), buffer.data)) {
            reason = name + ": data URI holds characters outside base64";
            return false;
        }
    } else {
        // Relative URIs resolve against the document's directory, after percent-decoding.
        const std::filesystem::path dir = std::filesystem::path(doc.path).parent_path();
        const std::string file = percentDecode(buffer.uri);
        if (!readFile(dir / std::filesystem::path(file), buffer.data)) {
            reason = name + ": cannot read '" + (file.size() <= 200 ? file : file.substr(0, 200) + "...") + "'";
            return false;
        }
    }
    // A short source fails and leaves data empty; a long one is cut to byteLength below.
    if (buffer.data.size() < buffer.byteLength) {
        reason = name + ": holds " + std::to_string(buffer.data.size()) + " of " + std::to_string(buffer.byteLength) +
                 " bytes";
        buffer.data.clear();
        return false;
    }
    buffer.data.resize(size_t(buffer.byteLength));
    buffer.loaded = true;
    return true;
}

// a * b + c without wrapping; false on overflow.
bool mulAdd(uint64_t a, uint64_t b, uint64_t c, uint64_t& out)
{
    // Divides rather than multiplies, so the overflow test itself cannot wrap.
    if (b != 0 && a > (std::numeric_limits<uint64_t>::max() - c) / b) {
        return false;
    }
    out = a * b + c;
    return true;
}

// Bytes of one element, with the column padding glTF requires for small matrices.
uint64_t elementSize(const GltfAccessor& a)
{
    const uint32_t c = componentSize(a.componentType);
    switch (a.type) {
    case GltfAccessorType::Mat2:
        // Columns are 4-byte aligned: bytes 8, shorts 8, floats 16.
        return c == 1 ? 8 : 4ull * c;
    case GltfAccessorType::Mat3:
        // Columns of 3 pad up to 4-byte alignment: bytes 12, shorts 24, floats 36.
        return c == 1 ? 12 : c == 2 ? 24 : 9ull * c;
    default:
        return uint64_t(gltfComponentCount(a.type)) * c;
    }
}

// Column-major component position skipping column padding; component 2 of a Mat2 of bytes (column
// 1, row 0) lies at 4.
uint64_t componentOffset(const GltfAccessor& a, uint32_t component)
{
    const uint32_t c = componentSize(a.componentType);
    if (a.type == GltfAccessorType::Mat2 && c == 1) {
        return (component / 2) * 4 + component % 2;
    }
    if (a.type == GltfAccessorType::Mat3 && c < 4) {
        return (component / 3) * 4 * c + (component % 3) * c;
    }
    return uint64_t(component) * c;
}

// Uses elementSize when the view sets no stride or the accessor has no view.
uint64_t elementStride(const GltfDocument& doc, const GltfAccessor& a)
{
    const uint32_t viewStride = a.bufferView >= 0 ? doc.bufferViews[size_t(a.bufferView)].byteStride : 0;
    return viewStride != 0 ? viewStride : elementSize(a);
}

// Does [offset, offset + count elements) fit in `available` bytes?
bool rangeFits(uint64_t offset, uint64_t count, uint64_t stride, uint64_t size, uint64_t available)
{
    // An empty range fits whenever its start does.
    if (count == 0) {
        return offset <= available;
    }
    uint64_t end = 0;
    // The end is (count - 1) * stride + size, so count 2, stride 8, size 6 needs 14 bytes.
    return mulAdd(count - 1, stride, size, end) && offset <= available && end <= available - offset;
}

// Validates the dense range and both sparse arrays against the bytes their views actually hold.
bool accessorValid(const GltfDocument& doc, const GltfAccessor& a)
{
    const uint64_t size = elementSize(a);
    if (size == 0 || a.count == 0) {
        return false; // glTF requires at least one element; readers would unpack into nothing
    }
    if (a.bufferView >= 0) {
        const GltfBufferView& view = doc.bufferViews[size_t(a.bufferView)];
        // A stride below the element size would make elements overlap.
        if (view.byteStride != 0 && view.byteStride < size) {
            return false;
        }
        const std::span<const uint8_t> data = gltfBufferViewData(doc, a.bufferView);
        // An empty or short view span fails the size comparison before any range is tested.
        if (data.size() != view.byteLength ||
            !rangeFits(a.byteOffset, a.count, elementStride(doc, a), size, data.size())) {
            return false;
        }
    }
    if (a.hasSparse) {
        const GltfAccessorSparse& s = a.sparse;
        const GltfBufferView& indexView = doc.bufferViews[size_t(s.indicesBufferView)];
        const GltfBufferView& valueView = doc.bufferViews[size_t(s.valuesBufferView)];
        const std::span<const uint8_t> indices = gltfBufferViewData(doc, s.indicesBufferView);
        const std::span<const uint8_t> values = gltfBufferViewData(doc, s.valuesBufferView);
        const uint32_t indexSize = componentSize(s.indicesComponentType);
        // Index and value arrays are packed, so each is checked with stride equal to its element
        // size.
        if (indices.size() != indexView.byteLength || values.size() != valueView.byteLength ||
            !rangeFits(s.indicesByteOffset, s.count, indexSize, indexSize, indices.size()) ||
            !rangeFits(s.valuesByteOffset, s.count, size, size, values.size())) {
            return false;
        }
    }
    return true;
}

// Pointer to element `index` of the accessor's data, after sparse substitution; null for an
// element of an accessor without view that no sparse entry replaces.
const uint8_t* elementBytes(const GltfDocument& doc, const GltfAccessor& a, uint64_t index, uint64_t& stride)
{
    // Sparse entries are searched before the dense data because they replace it.
    if (a.hasSparse) {
        const GltfAccessorSparse& s = a.sparse;
        const std::span<const uint8_t> indices = gltfBufferViewData(doc, s.indicesBufferView);
        const uint32_t indexSize = componentSize(s.indicesComponentType);
        // The last matching entry wins, as a dense replay of the entries would give.
        for (uint64_t k = s.count; k-- > 0;) {
            if (gltfComponentUint(indices.data() + s.indicesByteOffset + k * indexSize, s.indicesComponentType) ==
                index) {
                stride = elementSize(a);
                return gltfBufferViewData(doc, s.valuesBufferView).data() + s.valuesByteOffset + k * stride;
            }
        }
    }
    // A null result means an all-zero element to readElement.
    if (a.bufferView < 0) {
        return nullptr;
    }
    stride = elementStride(doc, a);
    return gltfBufferViewData(doc, a.bufferView).data() + a.byteOffset + index * stride;
}

// Dense values first, then sparse entries in order, so the last entry for an element wins; an
// invalid accessor leaves out empty.
template <typename T, typename Convert>
bool unpack(const GltfDocument& doc, const GltfAccessor& a, std::vector<T>& out, Convert convert)
{
    out.clear();
    if (!a.valid) {
        return false;
    }
    const uint32_t components = gltfComponentCount(a.type);
    // Zero-filled first, which is all the data an accessor without a view has.
    out.assign(size_t(a.count) * components, T(0));
    if (a.bufferView >= 0) {
        const uint8_t* base = gltfBufferViewData(doc, a.bufferView).data() + a.byteOffset;
        const uint64_t stride = elementStride(doc, a);
        T* dst = out.data();
        // Tightly packed floats are copied bytewise into a float vector without per-component
        // conversion.
        if (a.componentType == GltfComponentType::Float && std::is_same_v<T, float> &&
            stride == uint64_t(components) * 4) {
            std::memcpy(dst, base, size_t(a.count) * components * 4);
        } else {
            // 16 entries cover Mat4, the largest component count.
            uint64_t offsets[16];
            for (uint32_t c = 0; c < components; ++c) {
                offsets[c] = componentOffset(a, c);
            }
            for (uint64_t i = 0; i < a.count; ++i, base += stride) {
                for (uint32_t c = 0; c < components; ++c) {
                    *dst++ = convert(base + offsets[c]);
                }
            }
        }
    }
    if (a.hasSparse) {
        const GltfAccessorSparse& s = a.sparse;
        const uint8_t* indices = gltfBufferViewData(doc, s.indicesBufferView).data() + s.indicesByteOffset;
        const uint8_t* values = gltfBufferViewData(doc, s.valuesBufferView).data() + s.valuesByteOffset;
        const uint32_t indexSize = componentSize(s.indicesComponentType);
        const uint64_t size = elementSize(a);
        for (uint64_t k = 0; k < s.count; ++k) {
            const uint32_t target = gltfComponentUint(indices + k * indexSize, s.indicesComponentType);
            // Comparing against count keeps writes inside out.
            if (target >= a.count) {
                continue; // a sparse entry outside the accessor changes nothing
            }
            for (uint32_t c = 0; c < components; ++c) {
                out[size_t(target) * components + c] = convert(values + k * size + componentOffset(a, c));
            }
        }
    }
    return true;
}

// Fails without writing when the index is out of range or out is too small for the component
// count.
template <typename T, typename Convert>
bool readElement(const GltfDocument& doc, const GltfAccessor& a, uint64_t index, T* out, uint32_t outCount,
                 Convert convert)
{
    const uint32_t components = gltfComponentCount(a.type);
    if (!a.valid || index >= a.count || outCount < components) {
        return false;
    }
    uint64_t stride = 0;
    const uint8_t* element = elementBytes(doc, a, index, stride);
    for (uint32_t c = 0; c < components; ++c) {
        out[c] = element ? convert(element + componentOffset(a, c)) : T(0);
    }
    return true;
}

} // namespace

// The GLB magic in the first four bytes selects the container; anything else is parsed as JSON
// text.
std::unique_ptr<GltfDocument> parseGltf(std::span<const uint8_t> bytes, std::string* reason)
{
    std::string why;
    std::unique_ptr<GltfDocument> doc = bytes.size() >= 4 && readLe32(bytes.data()) == kGlbMagic
                                            ? parseGlb(bytes, why)
                                            : parseJsonText(bytes, std::make_unique<GltfDocument>(), why);
    if (reason != nullptr) {
        *reason = why;
    }
    return doc;
}

// Records path only after a successful parse; loadGltfBuffers later resolves relative URIs against
// it.
std::unique_ptr<GltfDocument> parseGltfFile(const std::string& path, std::string* reason)
{
    std::vector<uint8_t> bytes;
    if (!readFile(std::filesystem::u8path(path), bytes)) {
        if (reason != nullptr) {
            *reason = "cannot read the file";
        }
        return nullptr;
    }
    std::unique_ptr<GltfDocument> doc = parseGltf(bytes, reason);
    if (doc) {
        doc->path = path;
    }
    return doc;
}

// Stops at the first buffer that fails, leaving earlier buffers loaded.
bool loadGltfBuffers(GltfDocument& document, std::string* reason)
{
    for (size_t i = 0; i < document.buffers.size(); ++i) {
        std::string why;
        if (!loadBuffer(document, i, why)) {
            if (reason != nullptr) {
                *reason = why;
            }
            return false;
        }
    }
    return true;
}

// Empty for a missing view or one whose range does not fit its buffer's loaded data; decoded bytes
// win over the buffer range.
std::span<const uint8_t> gltfBufferViewData(const GltfDocument& document, int32_t bufferView)
{
    if (bufferView < 0 || size_t(bufferView) >= document.bufferViews.size()) {
        return {};
    }
    const GltfBufferView& view = document.bufferViews[size_t(bufferView)];
    if (view.decoded) {
        return {view.decoded.get(), size_t(view.decodedSize)};
    }
    const std::vector<uint8_t>& data = document.buffers[size_t(view.buffer)].data;
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
        return {};
    }
    return {data.data() + view.byteOffset, size_t(view.byteLength)};
}

// Returns how many accessors failed and sets each valid flag; the byte budget counts loaded
// buffers and decoded views only.
uint64_t validateGltfAccessors(GltfDocument& document)
{
    // An accessor without a view is all zeros (plus sparse values); it may not claim more bytes
    // than the document holds, so a forged count cannot make readers allocate without bound.
    uint64_t documentBytes = 0;
    for (const GltfBuffer& buffer : document.buffers) {
        documentBytes += buffer.data.size();
    }
    for (const GltfBufferView& view : document.bufferViews) {
        // Decoded views hold bytes outside the buffers, so they add to the budget.
        documentBytes += view.decodedSize;
    }
    uint64_t invalid = 0;
    for (GltfAccessor& accessor : document.accessors) {
        uint64_t bytes = 0;
        // A viewless accessor of 100 Mat4 floats claims 6400 bytes and fails when the document
        // holds fewer.
        accessor.valid = accessorValid(document, accessor) &&
                         (accessor.bufferView >= 0 ||
                          (mulAdd(accessor.count, elementSize(accessor), 0, bytes) && bytes <= documentBytes));
        invalid += accessor.valid ? 0 : 1;
    }
    return invalid;
}

// Component counts ignore matrix padding; Invalid gives 0.
uint32_t gltfComponentCount(GltfAccessorType type)
{
    switch (type) {
    case GltfAccessorType::Scalar: return 1;
    case GltfAccessorType::Vec2: return 2;
    case GltfAccessorType::Vec3: return 3;
    case GltfAccessorType::Vec4: return 4;
    case GltfAccessorType::Mat2: return 4;
    case GltfAccessorType::Mat3: return 9;
    case GltfAccessorType::Mat4: return 16;
    default: return 0;
    }
}

// Reads one element as floats, applying the accessor's normalized flag per component.
bool readGltfAccessorFloat(const GltfDocument& document, const GltfAccessor& accessor, uint64_t index, float* out,
                           uint32_t outCount)
{
    const GltfComponentType type = accessor.componentType;
    const bool normalized = accessor.normalized;
    return readElement(document, accessor, index, out, outCount,
                       [&](const uint8_t* p) { return gltfComponentFloat(p, type, normalized); });
}

bool readGltfAccessorUint(const GltfDocument& document, const GltfAccessor& accessor, uint64_t index, uint32_t* out,
                          uint32_t outCount)
{
    const GltfComponentType type = accessor.componentType;
    return readElement(document, accessor, index, out, outCount,
                       [&](const uint8_t* p) { return gltfComponentUint(p, type); });
}

// Only scalar accessors are read as indices.
bool readGltfAccessorIndex(const GltfDocument& document, const GltfAccessor& accessor, uint64_t index,
                           uint32_t& out)
{
    if (accessor.type != GltfAccessorType::Scalar) {
        return false;
    }
    return readGltfAccessorUint(document, accessor, index, &out, 1);
}

bool unpackGltfAccessorFloats(const GltfDocument& document, const GltfAccessor& accessor, std::vector<float>& out)
{
    const GltfComponentType type = accessor.componentType;
    const bool normalized = accessor.normalized;
    return unpack(document, accessor, out, [&](const uint8_t* p) { return gltfComponentFloat(p, type, normalized); });
}

// A non-scalar accessor clears out before returning false.
bool unpackGltfAccessorIndices(const GltfDocument& document, const GltfAccessor& accessor, std::vector<uint32_t>& out)
{
    if (accessor.type != GltfAccessorType::Scalar) {
        out.clear();
        return false;
    }
    const GltfComponentType type = accessor.componentType;
    return unpack(document, accessor, out, [&](const uint8_t* p) { return gltfComponentUint(p, type); });
}

// Dense accessors without sparse entries are read in place; all others are copied once into
// packed, and base points into it.
bool GltfAccessorReader::open(const GltfDocument& document, const GltfAccessor& accessor)
{
    packed.clear();
    if (!accessor.valid) {
        return false;
    }
    const uint64_t count = accessor.count;
    type = accessor.componentType;
    normalized = accessor.normalized;
    componentCount = gltfComponentCount(accessor.type);
    floatsPacked = type == GltfComponentType::Float;
    for (uint32_t c = 0; c < componentCount; ++c) {
        offsets[c] = componentOffset(accessor, c);
        // floatsPacked stays true only for float components at 4 * c.
        floatsPacked = floatsPacked && offsets[c] == uint64_t(c) * 4;
    }
    if (accessor.bufferView >= 0 && !accessor.hasSparse) {
        base = gltfBufferViewData(document, accessor.bufferView).data() + accessor.byteOffset;
        stride = elementStride(document, accessor);
        return true;
    }
    // Sparse or without a view: the elements once, packed, with the sparse entries applied.
    const uint64_t size = elementSize(accessor);
    // count * size is bounded by validation.
    packed.assign(size_t(count * size), 0);
    if (accessor.bufferView >= 0) {
        const uint8_t* source = gltfBufferViewData(document, accessor.bufferView).data() + accessor.byteOffset;
        const uint64_t sourceStride = elementStride(document, accessor);
        for (uint64_t i = 0; i < count; ++i) {
            // Repacks strided elements to elementSize spacing before the sparse values are copied
            // over.
            std::memcpy(packed.data() + i * size, source + i * sourceStride, size_t(size));
        }
    }
    const GltfAccessorSparse& s = accessor.sparse;
    if (accessor.hasSparse) {
        const uint8_t* indices = gltfBufferViewData(document, s.indicesBufferView).data() + s.indicesByteOffset;
        const uint8_t* values = gltfBufferViewData(document, s.valuesBufferView).data() + s.valuesByteOffset;
        const uint32_t indexSize = componentSize(s.indicesComponentType);
        for (uint64_t k = 0; k < s.count; ++k) {
            const uint32_t target = gltfComponentUint(indices + k * indexSize, s.indicesComponentType);
            if (target < count) { // a sparse entry outside the accessor changes nothing
                std::memcpy(packed.data() + uint64_t(target) * size, values + k * size, size_t(size));
            }
        }
    }
    // Reads now step through packed at elementSize.
    base = packed.data();
    stride = size;
    return true;
}

// A matrix wins over translation, rotation and scale. Otherwise it builds T * R * S with R the
// rotation of quaternion (x, y, z, w) stored column-major, m[1] being column 0, row 1; the
// identity quaternion (0, 0, 0, 1) gives m[0] = m[5] = m[10] = 1 and zeros elsewhere. The formula
// holds for unit quaternions.
Mat4 gltfNodeLocalTransform(const GltfNode& node)
{
    if (node.hasMatrix) {
        return node.matrix;
    }
    const float x = node.rotation.x, y = node.rotation.y, z = node.rotation.z, w = node.rotation.w;
    Mat4 r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y + z * w);
    r.m[2] = 2 * (x * z - y * w);
    r.m[4] = 2 * (x * y - z * w);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z + x * w);
    r.m[8] = 2 * (x * z + y * w);
    r.m[9] = 2 * (y * z - x * w);
    r.m[10] = 1 - 2 * (x * x + y * y);
    // Applied to a column vector this scales first, then rotates, then translates.
    return Mat4::translate(node.translation) * r * Mat4::scale(node.scale);
}

// Computes every node's world matrix, each node once, following the acyclic parent links that
// parsing checked.
std::vector<Mat4> gltfNodeWorldTransforms(const GltfDocument& document)
{
    const size_t count = document.nodes.size();
    std::vector<Mat4> world(count);
    std::vector<uint8_t> done(count, 0);
    std::vector<size_t> chain;
    for (size_t start = 0; start < count; ++start) {
        // Climb to the nearest node already done (or a root), then fill back down: each node once.
        chain.clear();
        int32_t n = int32_t(start);
        while (n >= 0 && !done[size_t(n)]) {
            chain.push_back(size_t(n));
            n = document.nodes[size_t(n)].parent;
        }
        // Root chains start from a default Mat4; otherwise from the world matrix of the first node
        // already done.
        Mat4 parentWorld = n >= 0 ? world[size_t(n)] : Mat4{};
        // Runs the chain top-down so each parent's world matrix exists before its child's.
        for (size_t k = chain.size(); k-- > 0;) {
            const size_t node = chain[k];
            world[node] = parentWorld * gltfNodeLocalTransform(document.nodes[node]);
            done[node] = 1;
            parentWorld = world[node];
        }
    }
    return world;
}

// World matrix of one node, composed as the root's local times each descendant's local down to the
// node; cost grows with depth. An out-of-range node returns a default Mat4.
Mat4 gltfNodeWorldTransform(const GltfDocument& document, int32_t node)
{
    Mat4 world;
    if (node < 0 || size_t(node) >= document.nodes.size()) {
        return world;
    }
    world = gltfNodeLocalTransform(document.nodes[size_t(node)]);
    // Parent chains are acyclic: parsing rejects cycles.
    for (int32_t p = document.nodes[size_t(node)].parent; p >= 0; p = document.nodes[size_t(p)].parent) {
        world = gltfNodeLocalTransform(document.nodes[size_t(p)]) * world;
    }
    return world;
}

} // namespace vendrel::core
