/*
 * Turns glTF JSON text into the GltfDocument model. parseGltfJsonText parses the text with
 * nlohmann ordered_json, without exceptions. parseJson then walks the top-level arrays in a fixed
 * order through one Reader. The Reader records the first failure and lets parsing go on, so every
 * section still fills with defaults, but the caller discards the document whenever a failure was
 * recorded. Array sizes are taken before any section is read, so each index field is range-checked
 * against the length of the array it points into, wherever that array sits in the text. Node
 * parents are filled in afterwards by checkNodeForest, which also rejects shared children and
 * cycles.
 */
#include "engine/core/GltfJsonSchema.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

namespace vendrel::core {

namespace {

using Json = nlohmann::ordered_json;

// Field readers: a missing field keeps the default; a present field of the wrong type fails.
// Logged values are cut: a field may hold a whole data URI.
std::string shortDump(const Json& value)
{
    // The dump includes the JSON quotes of a string. A 200-character dump becomes its first 60
    // characters plus "...", 63 in all.
    std::string text = value.dump();
    constexpr size_t kMax = 60;
    return text.size() <= kMax ? text : text.substr(0, kMax) + "...";
}

// One Reader serves a whole parse. Its readers keep going after a failure, so callers need not
// check each call. `ok` never turns back to true, and parseJson returns it at the end.
class Reader {
public:
    bool ok = true;
    std::string reason; // the first failure

    // Only the first reason survives; later failures are often follow-ups of the first, such as a
    // missing index that is then also reported as absent.
    void fail(std::string why)
    {
        if (ok) {
            reason = std::move(why);
        }
        ok = false;
    }

    void badField(const char* key, const Json& value) { fail(std::string("field '") + key + "' = " + shortDump(value)); }

    // A missing key returns null without failing, which every reader treats as "keep the default".
    // Asking a non-object fails, so a field of the wrong shape is never read as absent.
    const Json* member(const Json& object, const char* key)
    {
        if (!object.is_object()) {
            fail(std::string("expected an object holding '") + key + "', got " + shortDump(object));
            return nullptr;
        }
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    // nlohmann keeps unsigned and signed integers apart, so both branches are needed. A negative
    // value such as -1, or a float such as 3.0, fails rather than being truncated.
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

    // Reports the index on failure and returns -1, so the field stays "none" and the document
    // fails. With limit 3, the value 2 gives 2, while 3 fails with "is not an index below 3".
    int32_t indexValue(const Json& v, size_t limit, const char* what = "index")
    {
        if (v.is_number_integer() || v.is_number_unsigned()) {
            // Clamping to INT64_MAX keeps a huge unsigned value from turning negative on the cast;
            // it still fails the limit check.
            const int64_t value = v.is_number_unsigned() ? int64_t(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                                                          : v.get<int64_t>();
            if (value >= 0 && uint64_t(value) < limit) {
                return int32_t(value);
            }
        }
        fail(std::string("field '") + what + "' = " + shortDump(v) + " is not an index below " + std::to_string(limit));
        return -1;
    }

    // Values outside the int32 range and any non-integer fail instead of wrapping.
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

    // Accepts integers and floats alike; the double that nlohmann stores is narrowed to float.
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

    // Returns true only when the field is present and is an array of exactly `count` numbers, so
    // the callers' has-flags stay false for a missing field. A wrong length fails before anything
    // is written.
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

    // Returns true only for a present boolean, so a missing field and a wrong type both leave
    // `out` unchanged.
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

    // The true return lets callers tell an absent string from a present one, as the uri and name
    // flags do.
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

// Never fails. A missing or non-array key counts as 0 entries, so every index into it is rejected,
// and the type error itself comes from Reader::array when the section is read.
size_t arraySize(const Json& root, const char* key)
{
    const auto it = root.find(key);
    return (it != root.end() && it->is_array()) ? it->size() : 0;
}

// Matching is exact and case-sensitive; any other string, including an empty one from a missing
// field, gives Invalid.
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

// The six codes that GltfComponentType names. 0, the value left when the field is missing, is not
// among them.
bool validComponentType(uint64_t value)
{
    switch (value) {
    case 5120: case 5121: case 5122: case 5123: case 5125: case 5126:
        return true;
    default:
        return false;
    }
}

// Sets the kind and set index from the attribute's name; a name that fits no pattern keeps Other
// with set 0. For example, "TEXCOORD_1" gives Texcoord with set 1 and "JOINTS_12" gives Joints
// with set 12. "TEXCOORD_" alone (no digits) and "COLOR_0a" stay Other.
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
        if (name.size() > length && name.compare(0, length, prefix.text) == 0) {
            int32_t set = 0;
            for (size_t i = length; i < name.size(); ++i) {
                // Stopping once set passes 100000 keeps set * 10 + 9 far below INT32_MAX. The
                // largest set accepted is 1000009, seven digits.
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

// When both extensions are given, the KHR one is used. A non-object "extensions" value is ignored
// here.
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

// A missing texture reference leaves `out` at its defaults. The transform fields keep their
// identity defaults unless given, and hasTransform is set as soon as the extension object exists.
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
    // KHR_texture_transform and KHR_mesh_quantization need nothing beyond what the readers already
    // accept: transforms are parsed, and quantized integer component types are valid component
    // types.
    return name == "KHR_meshopt_compression" || name == "EXT_meshopt_compression" || name == "KHR_texture_transform" ||
           name == "KHR_mesh_quantization";
}

// Every node has at most one parent and no node is its own ancestor. Linear: each node is walked once.
bool checkNodeForest(GltfDocument& doc, Reader& r)
{
    for (size_t i = 0; i < doc.nodes.size(); ++i) {
        for (int32_t child : doc.nodes[i].children) {
            // A negative child only comes from a failed index, whose reason is already recorded.
            // This function runs only after a clean parse, so this branch is a guard.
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
    // Example: node 0 lists child 1 and node 1 lists child 0, so both parents are set. The walk
    // from 0 marks 0, then 1, and comes back to 0 while it is still marked 1, which gives "cycle
    // at node 0".
    for (size_t start = 0; start < doc.nodes.size(); ++start) {
        walk.clear();
        int32_t n = int32_t(start);
        while (n >= 0 && state[size_t(n)] == 0) {
            state[size_t(n)] = 1;
            walk.push_back(size_t(n));
            n = doc.nodes[size_t(n)].parent;
        }
        // Stopping at a node marked 2 means the chain is already known to reach a root. Marking
        // the walked nodes 2 keeps later walks short, so each node is walked only once.
        if (n >= 0 && state[size_t(n)] == 1) {
            r.fail("cycle at node " + std::to_string(n));
            return false;
        }
        for (size_t w : walk) {
            state[w] = 2;
        }
    }
    return true;
}

// Sections are read in a fixed order, not the order the JSON lists them. Counts come first so that
// forward references, such as a node's skin, are checked against the final array sizes.
bool parseJson(const Json& root, GltfDocument& doc, Reader& r)
{
    if (!root.is_object()) {
        r.fail("the document is not a JSON object");
        return false;
    }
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
        // Only the first character of the version is checked, so "2.1" passes. A missing or empty
        // version is accepted.
        if (!version.empty() && version[0] == '1') {
            r.fail("glTF 1.0 is not supported");
            return false;
        }
        if (!version.empty() && version[0] != '2') {
            r.fail("glTF version " + version.substr(0, 20) + " is not supported");
            return false;
        }
    }
    // A non-string entry is refused as well. extensionsUsed is not read, so optional unknown
    // extensions are simply ignored.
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
            buffer.hasUri = r.string(b, "uri", buffer.uri);
            r.uint64(b, "byteLength", buffer.byteLength);
        }
    }

    if (const Json* views = r.array(root, "bufferViews")) {
        for (const Json& v : *views) {
            GltfBufferView& view = doc.bufferViews.emplace_back();
            // The explicit member check makes "buffer" required; r.index alone would leave -1 for
            // a missing key without failing.
            view.buffer = -1;
            if (!r.member(v, "buffer")) {
                r.fail("a bufferView has no buffer");
            }
            r.index(v, "buffer", view.buffer, bufferCount);
            r.uint64(v, "byteOffset", view.byteOffset);
            r.uint64(v, "byteLength", view.byteLength);
            uint64_t stride = 0;
            r.uint64(v, "byteStride", stride);
            // The limit is checked on the 64-bit value before narrowing, so a value like 2^32 + 4
            // fails instead of wrapping to 4.
            if (stride > 255) {
                r.fail("bufferView byteStride " + std::to_string(stride) + " exceeds 255");
            }
            view.byteStride = uint32_t(stride);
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
                // An absent or unknown mode leaves Invalid without failing the parse. An absent
                // filter defaults to NONE, while an unknown filter string becomes Invalid.
                m.mode = mode == "ATTRIBUTES" ? GltfMeshoptMode::Attributes
                         : mode == "TRIANGLES" ? GltfMeshoptMode::Triangles
                         : mode == "INDICES"   ? GltfMeshoptMode::Indices
                                               : GltfMeshoptMode::Invalid;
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
            // bufferView is optional here: -1 means all elements are zero, with sparse values
            // still applied on top.
            r.index(a, "bufferView", accessor.bufferView, viewCount);
            r.uint64(a, "byteOffset", accessor.byteOffset);
            uint64_t componentType = 0;
            r.uint64(a, "componentType", componentType);
            // A missing componentType stays 0 and fails this check, so the field is in effect
            // required. The cast below still runs, but the document is discarded.
            if (!validComponentType(componentType)) {
                r.fail("accessor componentType " + std::to_string(componentType) + " is not valid");
            }
            accessor.componentType = GltfComponentType(componentType);
            r.boolean(a, "normalized", accessor.normalized);
            r.uint64(a, "count", accessor.count);
            std::string type;
            r.string(a, "type", type);
            accessor.type = accessorTypeFromName(type);
            // A missing type reads as an empty string, so it fails here too.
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
                    // Skips only the rest of the sparse block; the accessor itself has already
                    // been appended and keeps its other fields.
                    continue;
                }
                r.index(*indices, "bufferView", s.indicesBufferView, viewCount);
                r.uint64(*indices, "byteOffset", s.indicesByteOffset);
                uint64_t indexType = 0;
                r.uint64(*indices, "componentType", indexType);
                // Sparse indices allow only the unsigned byte, short and int codes, unlike the
                // accessor's own componentType.
                if (indexType != 5121 && indexType != 5123 && indexType != 5125) {
                    r.fail("sparse indices componentType " + std::to_string(indexType) + " is not valid");
                }
                s.indicesComponentType = GltfComponentType(indexType);
                r.index(*values, "bufferView", s.valuesBufferView, viewCount);
                r.uint64(*values, "byteOffset", s.valuesByteOffset);
                // Catches both a missing bufferView key, which r.index leaves at -1 without
                // failing, and a failed index.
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
            image.hasUri = r.string(i, "uri", image.uri);
            r.index(i, "bufferView", image.bufferView, viewCount);
            r.string(i, "mimeType", image.mimeType);
        }
    }

    if (const Json* textures = r.array(root, "textures")) {
        for (const Json& t : *textures) {
            GltfTexture& texture = doc.textures.emplace_back();
            r.index(t, "source", texture.source, imageCount);
        }
    }

    if (const Json* materials = r.array(root, "materials")) {
        for (const Json& m : *materials) {
            GltfMaterial& material = doc.materials.emplace_back();
            r.string(m, "name", material.name);
            if (const Json* pbr = r.member(m, "pbrMetallicRoughness")) {
                material.hasPbrMetallicRoughness = true;
                // A baseColorFactor of the wrong length fails and leaves the white default in
                // place.
                r.floats(*pbr, "baseColorFactor", &material.baseColorFactor.x, 4);
                parseTextureInfo(r, *pbr, "baseColorTexture", material.baseColorTexture, textureCount);
                parseTextureInfo(r, *pbr, "metallicRoughnessTexture", material.metallicRoughnessTexture,
                                 textureCount);
            }
            // normalTexture sits on the material itself, outside pbrMetallicRoughness, so it is
            // read even when that block is absent.
            parseTextureInfo(r, m, "normalTexture", material.normalTexture, textureCount);
        }
    }

    if (const Json* meshes = r.array(root, "meshes")) {
        for (const Json& m : *meshes) {
            GltfMesh& mesh = doc.meshes.emplace_back();
            r.string(m, "name", mesh.name);
            const Json* primitives = r.array(m, "primitives");
            // A mesh without primitives keeps an empty list and does not fail.
            if (!primitives) {
                continue;
            }
            for (const Json& p : *primitives) {
                GltfPrimitive& primitive = mesh.primitives.emplace_back();
                r.index(p, "indices", primitive.indices, accessorCount);
                r.index(p, "material", primitive.material, materialCount);
                // A missing mode defaults to 4 (Triangles). Values above 6 fail before the cast,
                // so the enum only ever holds a known mode in a document that succeeds.
                uint64_t mode = 4;
                r.uint64(p, "mode", mode);
                if (mode > 6) {
                    r.fail("primitive mode " + std::to_string(mode) + " is not valid");
                }
                primitive.mode = GltfPrimitiveMode(mode);
                const Json* attributes = r.member(p, "attributes");
                if (!attributes || !attributes->is_object()) {
                    r.fail("a primitive has no attributes object");
                    // The primitive stays appended with no attributes, but the recorded failure
                    // discards the document.
                    continue;
                }
                // ordered_json iterates in the order of the file, which is what keeps
                // GltfPrimitive::attributes in the order the file lists them.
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
            // matrix and TRS fields are read independently. Both may be present, and the has-flags
            // record which ones were.
            node.hasMatrix = r.floats(n, "matrix", node.matrix.m, 16);
            node.hasTranslation = r.floats(n, "translation", &node.translation.x, 3);
            node.hasRotation = r.floats(n, "rotation", &node.rotation.x, 4);
            node.hasScale = r.floats(n, "scale", &node.scale.x, 3);
            if (const Json* children = r.array(n, "children")) {
                for (const Json& c : *children) {
                    // A bad child is stored as -1 after failing; checkNodeForest then skips,
                    // because r.ok is false.
                    node.children.push_back(r.indexValue(c, nodeCount, "children"));
                }
            }
        }
    }
    // The forest check needs every child index to be valid, so it runs only on a clean parse.
    // Otherwise parsing continues so that the first reason stays the one reported.
    if (r.ok && !checkNodeForest(doc, r)) {
        return false;
    }

    if (const Json* skins = r.array(root, "skins")) {
        for (const Json& s : *skins) {
            GltfSkin& skin = doc.skins.emplace_back();
            r.string(s, "name", skin.name);
            r.index(s, "inverseBindMatrices", skin.inverseBindMatrices, accessorCount);
            // skeleton is optional; joints entries are each range-checked against the node count.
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
                    // An absent interpolation means LINEAR. An unknown string also falls back to
                    // Linear rather than failing.
                    std::string interpolation = "LINEAR";
                    r.string(s, "interpolation", interpolation);
                    sampler.interpolation = interpolation == "STEP"          ? GltfInterpolation::Step
                                            : interpolation == "CUBICSPLINE" ? GltfInterpolation::CubicSpline
                                                                             : GltfInterpolation::Linear;
                    if (sampler.input < 0 || sampler.output < 0) {
                        r.fail("an animation sampler lacks input or output");
                    }
                }
            }
            if (const Json* channels = r.array(a, "channels")) {
                for (const Json& c : *channels) {
                    GltfAnimationChannel& channel = animation.channels.emplace_back();
                    // Sampler indices are checked against this animation's own samplers, which are
                    // always read just above, whatever order the JSON uses.
                    r.index(c, "sampler", channel.sampler, animation.samplers.size());
                    // Covers a missing "sampler" key, which r.index leaves at -1 without failing.
                    if (channel.sampler < 0) {
                        r.fail("an animation channel has no sampler");
                    }
                    if (const Json* target = r.member(c, "target")) {
                        // A target without a node leaves -1. An unknown path becomes Invalid
                        // without failing the parse.
                        r.index(*target, "node", channel.targetNode, nodeCount);
                        std::string path;
                        r.string(*target, "path", path);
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

} // namespace

// Fills `doc` from the JSON text and hands it back on success. On failure the document is
// destroyed and `reason` always receives a non-empty text.
std::unique_ptr<GltfDocument> parseGltfJsonText(std::span<const uint8_t> text, std::unique_ptr<GltfDocument> doc,
                                                std::string& reason)
{
    // With exceptions disabled, nlohmann returns a discarded value on a syntax error instead of
    // throwing, which keeps this function free of exceptions.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        reason = "malformed JSON";
        return nullptr;
    }
    Reader r;
    if (!parseJson(root, *doc, r) || !r.ok) {
        // The fallback keeps the reason non-empty should parseJson return false without recording
        // why.
        reason = r.reason.empty() ? "invalid document" : r.reason;
        return nullptr;
    }
    return doc;
}

} // namespace vendrel::core
