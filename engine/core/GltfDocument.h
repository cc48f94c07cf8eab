#pragma once

// A small glTF 2.0 reader: the document model, buffer loading, accessor reads and node transforms.
// It reads ".gltf" (JSON with external, data-URI or no buffers) and ".glb" (detected from the content,
// not the file name). Every index the JSON holds is range-checked while parsing, so code walking the
// model may index the arrays below directly (-1 means "none").
//
// The functions here never log: they return false or null and the caller writes the one log line
// (see loadGltfDocumentWithDecodedBuffers in GltfDocumentLoading.h). Nothing throws.

#include "engine/core/Math.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vendrel::core {

enum class GltfComponentType : uint32_t {
    Invalid = 0,
    Int8 = 5120,
    UInt8 = 5121,
    Int16 = 5122,
    UInt16 = 5123,
    UInt32 = 5125,
    Float = 5126,
};

enum class GltfAccessorType : uint8_t { Invalid, Scalar, Vec2, Vec3, Vec4, Mat2, Mat3, Mat4 };

enum class GltfPrimitiveMode : uint8_t {
    Points = 0,
    Lines = 1,
    LineLoop = 2,
    LineStrip = 3,
    Triangles = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Semantic of a primitive attribute, from its name ("TEXCOORD_1" is Texcoord with set 1).
enum class GltfAttributeKind : uint8_t { Other, Position, Normal, Tangent, Texcoord, Color, Joints, Weights };

// Values as the meshopt compression extensions number them; Invalid for an unknown mode string.
enum class GltfMeshoptMode : uint8_t { Invalid = 0, Attributes = 1, Triangles = 2, Indices = 3 };
enum class GltfMeshoptFilter : uint8_t { None = 0, Octahedral = 1, Quaternion = 2, Exponential = 3, Color = 4, Invalid = 255 };

enum class GltfAnimationPath : uint8_t { Invalid, Translation, Rotation, Scale, Weights };
enum class GltfInterpolation : uint8_t { Linear, Step, CubicSpline };

struct GltfBuffer {
    std::string uri; // as written (still percent-encoded)
    bool hasUri = false;
    uint64_t byteLength = 0;
    // Loaded bytes (exactly byteLength once loaded). Stays empty for a buffer without uri outside
    // the GLB BIN chunk, such as the fallback buffer of meshopt-compressed files.
    std::vector<uint8_t> data;
    bool loaded = false;
};

struct GltfMeshoptCompression {
    int32_t buffer = -1;
    uint64_t byteOffset = 0;
    uint64_t byteLength = 0;
    uint64_t byteStride = 0;
    uint64_t count = 0;
    GltfMeshoptMode mode = GltfMeshoptMode::Invalid;
    GltfMeshoptFilter filter = GltfMeshoptFilter::None;
};

struct GltfFreeDeleter {
    void operator()(uint8_t* block) const { std::free(block); }
};

struct GltfBufferView {
    int32_t buffer = -1;
    uint64_t byteOffset = 0;
    uint64_t byteLength = 0;
    uint32_t byteStride = 0; // 0: tightly packed
    bool hasMeshopt = false; // EXT_ or KHR_meshopt_compression
    GltfMeshoptCompression meshopt;
    // Decoded bytes of a compressed view (decodedSize == byteLength); reads prefer it over the buffer.
    std::unique_ptr<uint8_t[], GltfFreeDeleter> decoded;
    uint64_t decodedSize = 0;
};

struct GltfAccessorSparse {
    uint64_t count = 0;
    int32_t indicesBufferView = -1;
    uint64_t indicesByteOffset = 0;
    GltfComponentType indicesComponentType = GltfComponentType::Invalid;
    int32_t valuesBufferView = -1;
    uint64_t valuesByteOffset = 0;
};

struct GltfAccessor {
    int32_t bufferView = -1; // -1: all elements zero (sparse values may still apply)
    uint64_t byteOffset = 0;
    GltfComponentType componentType = GltfComponentType::Invalid;
    bool normalized = false;
    uint64_t count = 0;
    GltfAccessorType type = GltfAccessorType::Invalid;
    bool hasSparse = false;
    GltfAccessorSparse sparse;
    // Set by validateGltfAccessors: every element (and sparse entry) lies inside its view's data.
    // Reads from an accessor that is not valid return false and write nothing.
    bool valid = false;
};

struct GltfImage {
    std::string name;
    std::string uri; // as written
    bool hasUri = false;
    int32_t bufferView = -1;
    std::string mimeType;
};

struct GltfTexture {
    int32_t source = -1; // image
};

// KHR_texture_transform of one texture reference.
struct GltfTextureTransform {
    Vec2 offset{0.0f, 0.0f};
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    int32_t texCoord = -1; // -1: not overridden
};

struct GltfTextureInfo {
    int32_t texture = -1;
    int32_t texCoord = 0;
    bool hasTransform = false;
    GltfTextureTransform transform;
};

struct GltfMaterial {
    std::string name;
    bool hasPbrMetallicRoughness = false;
    Vec4 baseColorFactor{1.0f, 1.0f, 1.0f, 1.0f};
    GltfTextureInfo baseColorTexture;
    GltfTextureInfo metallicRoughnessTexture;
    GltfTextureInfo normalTexture;
};

struct GltfAttribute {
    std::string name;
    GltfAttributeKind kind = GltfAttributeKind::Other;
    int32_t setIndex = 0;
    int32_t accessor = -1;
};

struct GltfPrimitive {
    std::vector<GltfAttribute> attributes; // in the order the file lists them
    int32_t indices = -1;
    int32_t material = -1;
    GltfPrimitiveMode mode = GltfPrimitiveMode::Triangles;
};

struct GltfMesh {
    std::string name;
    std::vector<GltfPrimitive> primitives;
};

struct GltfNode {
    std::string name;
    int32_t parent = -1;
    std::vector<int32_t> children;
    int32_t mesh = -1;
    int32_t skin = -1;
    bool hasMatrix = false;
    Mat4 matrix;
    bool hasTranslation = false;
    Vec3 translation;
    bool hasRotation = false;
    Vec4 rotation{0.0f, 0.0f, 0.0f, 1.0f}; // quaternion x, y, z, w
    bool hasScale = false;
    Vec3 scale{1.0f, 1.0f, 1.0f};
};

struct GltfSkin {
    std::string name;
    std::vector<int32_t> joints; // nodes
    int32_t inverseBindMatrices = -1;
    int32_t skeleton = -1;
};

struct GltfAnimationSampler {
    int32_t input = -1;  // accessor of key times
    int32_t output = -1; // accessor of values
    GltfInterpolation interpolation = GltfInterpolation::Linear;
};

struct GltfAnimationChannel {
    int32_t sampler = -1;
    int32_t targetNode = -1; // -1 when the channel has no node
    GltfAnimationPath path = GltfAnimationPath::Invalid;
};

struct GltfAnimation {
    std::string name;
    bool hasName = false;
    std::vector<GltfAnimationSampler> samplers;
    std::vector<GltfAnimationChannel> channels;
};

struct GltfDocument {
    std::string path; // the file the document came from ("" when parsed from memory)
    bool isGlb = false;
    std::vector<uint8_t> glbBin; // the GLB BIN chunk until loadGltfBuffers moves it into its buffer

    std::vector<GltfBuffer> buffers;
    std::vector<GltfBufferView> bufferViews;
    std::vector<GltfAccessor> accessors;
    std::vector<GltfImage> images;
    std::vector<GltfTexture> textures;
    std::vector<GltfMaterial> materials;
    std::vector<GltfMesh> meshes;
    std::vector<GltfNode> nodes;
    std::vector<GltfSkin> skins;
    std::vector<GltfAnimation> animations;
};

// Parses a glTF JSON text or a GLB container held in memory. Fails on malformed JSON, a bad or
// truncated GLB header or chunk, trailing bytes after the GLB, wrongly typed fields, out-of-range
// indices, node graphs that are not forests, glTF 1.0 and required extensions this reader lacks.
// Buffers are not loaded. On failure `reason`, when given, receives why (field and value, "cycle at
// node N", "glTF 1.0 is not supported", ...).
std::unique_ptr<GltfDocument> parseGltf(std::span<const uint8_t> bytes, std::string* reason = nullptr);

// Reads the file and parses it; `path` is remembered for resolving external buffers.
std::unique_ptr<GltfDocument> parseGltfFile(const std::string& path, std::string* reason = nullptr);

// Loads every buffer: external files relative to the document's folder (percent-decoded uri),
// base64 data URIs, and the GLB BIN chunk for the first buffer of a GLB without uri. A buffer without
// uri anywhere else stays empty. False when a file is missing or shorter than the buffer's byteLength,
// or a data URI is not base64 or too short; `reason`, when given, then names the buffer and the file.
bool loadGltfBuffers(GltfDocument& document, std::string* reason = nullptr);

// Checks every accessor against its view's data (the decoded block when one is set, else the
// view's range, which must lie in its loaded buffer) and sets GltfAccessor::valid. Call after
// decoding compressed views. Returns the number of accessors found invalid.
uint64_t validateGltfAccessors(GltfDocument& document);

// The bytes a view holds: its decoded block when set, else its range of the buffer (empty when
// that range lies outside the loaded buffer).
std::span<const uint8_t> gltfBufferViewData(const GltfDocument& document, int32_t bufferView);

uint32_t gltfComponentCount(GltfAccessorType type);

// Element `index` converted to floats (normalised integers mapped to [0, 1] or [-1, 1]), sparse
// substitution applied. Writes the accessor's component count and returns true; returns false and
// writes nothing when the accessor is not valid, index >= count, or outCount is smaller than the
// component count.
bool readGltfAccessorFloat(const GltfDocument& document, const GltfAccessor& accessor, uint64_t index,
                           float* out, uint32_t outCount);

// Element `index` as unsigned integers (for JOINTS); same rules as readGltfAccessorFloat.
bool readGltfAccessorUint(const GltfDocument& document, const GltfAccessor& accessor, uint64_t index,
                          uint32_t* out, uint32_t outCount);

// Element `index` of a scalar accessor as an index value; false as above or when not scalar.
bool readGltfAccessorIndex(const GltfDocument& document, const GltfAccessor& accessor, uint64_t index,
                           uint32_t& out);

// One component at `p` as a float (normalised integers mapped to [0, 1] or [-1, 1]) or as an unsigned
// integer (floats outside [0, 2^32) give 0); 0 for an invalid type.
inline float gltfComponentFloat(const uint8_t* p, GltfComponentType type, bool normalized)
{
    switch (type) {
    case GltfComponentType::Float: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case GltfComponentType::Int8: {
        const int8_t v = int8_t(p[0]);
        return normalized ? std::max(float(v) / 127.0f, -1.0f) : float(v);
    }
    case GltfComponentType::UInt8:
        return normalized ? float(p[0]) / 255.0f : float(p[0]);
    case GltfComponentType::Int16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(float(v) / 32767.0f, -1.0f) : float(v);
    }
    case GltfComponentType::UInt16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? float(v) / 65535.0f : float(v);
    }
    case GltfComponentType::UInt32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return normalized ? float(double(v) / 4294967295.0) : float(v);
    }
    default:
        return 0.0f;
    }
}

inline uint32_t gltfComponentUint(const uint8_t* p, GltfComponentType type)
{
    switch (type) {
    case GltfComponentType::UInt8:
    case GltfComponentType::Int8:
        return p[0];
    case GltfComponentType::UInt16:
    case GltfComponentType::Int16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case GltfComponentType::UInt32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case GltfComponentType::Float: {
        float v;
        std::memcpy(&v, p, 4);
        return (v >= 0.0f && v < 4294967296.0f) ? uint32_t(v) : 0u;
    }
    default:
        return 0;
    }
}

// Element reads in place, for one pass over several accessors: a dense accessor is read straight from
// its view; a sparse one, or one without a view, is packed once with its sparse entries applied. Reads
// convert as readGltfAccessorFloat does; the index must be below the accessor's count.
class GltfAccessorReader {
public:
    // False (nothing to read) when the accessor is not valid. The document must outlive the reads.
    bool open(const GltfDocument& document, const GltfAccessor& accessor);

    uint32_t components() const { return componentCount; }

    // Element `index` into out[0 .. components()).
    void readFloats(uint64_t index, float* out) const
    {
        const uint8_t* element = base + index * stride;
        if (floatsPacked) {
            std::memcpy(out, element, size_t(componentCount) * 4);
            return;
        }
        for (uint32_t c = 0; c < componentCount; ++c) {
            out[c] = gltfComponentFloat(element + offsets[c], type, normalized);
        }
    }

    // The first component of element `index` as an unsigned integer (an index value).
    uint32_t readUint(uint64_t index) const { return gltfComponentUint(base + index * stride + offsets[0], type); }

private:
    const uint8_t* base = nullptr;
    uint64_t stride = 0;
    uint64_t offsets[16] = {};
    uint32_t componentCount = 0;
    GltfComponentType type = GltfComponentType::Invalid;
    bool normalized = false;
    bool floatsPacked = false; // float components back to back: one copy per element
    std::vector<uint8_t> packed;
};

// Whole-accessor reads into count x component-count values, sparse applied; false (and `out`
// cleared) when the accessor is not valid. Faster than element reads for large accessors.
bool unpackGltfAccessorFloats(const GltfDocument& document, const GltfAccessor& accessor,
                              std::vector<float>& out);
bool unpackGltfAccessorIndices(const GltfDocument& document, const GltfAccessor& accessor,
                               std::vector<uint32_t>& out);

// The node's own transform: its matrix, or T * R * S from its translation, rotation and scale.
Mat4 gltfNodeLocalTransform(const GltfNode& node);

// The node's transform including all its ancestors (parent world x local).
Mat4 gltfNodeWorldTransform(const GltfDocument& document, int32_t node);

// The world matrix of every node, in node order, in time linear in the node count (a long parent
// chain costs no more than as many siblings).
std::vector<Mat4> gltfNodeWorldTransforms(const GltfDocument& document);

} // namespace vendrel::core
