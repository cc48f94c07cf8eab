#pragma once

// Model file readers producing MeshData: Wavefront OBJ with MTL libraries, and static glTF 2.0
// imports; plus the generation of normals and tangents the files leave out.

#include "engine/core/GltfDocument.h"
#include "engine/core/MeshData.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace vendrel::core {

// One OBJ face corner as written: 1-based (or negative, relative) indices; 0 means "not given".
struct ObjFaceVertexIndices {
    int32_t position = 0;
    int32_t texcoord = 0;
    int32_t normal = 0;
    bool malformed = false; // an empty or non-numeric part, or a value outside 32 bits
};

// Splits "v", "v/t", "v//n" or "v/t/n". Trailing characters after a part's digits are ignored
// ("2.9" reads 2).
ObjFaceVertexIndices parseObjFaceVertexToken(const std::string& token);

class MeshLoader {
public:
    // Reads the OBJ at `path` (UTF-8) into `out`: "mtllib" lines at the head of the file, then the
    // body, then missing tangents. False, with `out` untouched and an ERROR line, when the file cannot
    // be opened; false without a line of its own when a face corner is malformed.
    static bool loadOBJ(std::string_view path, MeshData& out);

    // Parses OBJ statements from `in` to its end, appending to `out` (every face corner becomes a new
    // vertex; faces are fanned into triangles; "usemtl" runs become sub-mesh ranges). Relative texture
    // names of `materials` are joined to `baseDir`. When `positionIndices` is given it receives the
    // 0-based position index of every appended vertex. False at the first malformed face corner; what
    // was appended before stays.
    static bool parseBody(std::istream& in, const std::filesystem::path& baseDir, const MaterialLibrary& materials,
                          MeshData& out, Array<uint32_t>* positionIndices);

    // Adds the materials of one MTL library to `materials` (a later "newmtl" of the same name replaces
    // the earlier one). False, with an ERROR line, only when the file cannot be opened.
    static bool loadMTL(std::string_view path, MaterialLibrary& materials);

    // Give every vertex whose normal (tangent) has a squared length below 0.25 the value of the first
    // usable triangle using it, or (0, 1, 0) ((1, 0, 0)) when none does. Present values are kept.
    static void generateMissingVertexNormals(MeshData& mesh);
    static void generateMissingVertexTangents(MeshData& mesh);

    // Vertices and indices one glTF file may place, counting a mesh once per node that uses it (~370
    // and 64 MB): a small file reusing one mesh in many nodes, or declaring accessors without data
    // (all zeros), could otherwise ask for gigabytes.
    static constexpr uint64_t kMaxGltfVertices = uint64_t{1} << 22;
    static constexpr uint64_t kMaxGltfIndices = uint64_t{1} << 24;

    // Flattens every mesh node's triangle-list primitives, in world space, into `out` (appended to),
    // one sub-mesh range per primitive. False, with an ERROR line, when the document cannot be loaded
    // or its nodes would place more than kMaxGltfVertices or kMaxGltfIndices (nothing is appended
    // then). Primitives whose attributes disagree in count, reach outside their data, hold a
    // non-finite position, or whose indices point past their vertices are skipped with one WARN each
    // naming the reason; an incomplete last triangle is dropped.
    static bool loadGLTF(std::string_view path, MeshData& out);
};

// The image file of glTF texture `texture` (an index, -1 for none): a uri joined to `dir` as
// written; an embedded image becomes "<stem>_img<N>.png" when that file exists beside the model and
// looks decodable, or else the shared cache file "gltf_embedded_<16 hex digits>.png" in `dir` (see
// gltfEmbeddedImageFile). "" when there is no image.
std::string resolveGltfTexturePath(const GltfDocument& document, const std::filesystem::path& dir,
                                   const std::string& stem, int32_t texture);

// `target` holding the embedded image of `bufferView`: used as it is when it exists and looks
// decodable, else (re)written through a uniquely named temporary file renamed into place, so
// concurrent loaders never see a partial file and a failed write leaves nothing. A file that does not
// decode is ignored with a WARN. "" when the view's bytes cannot be read or the write fails (WARN).
std::string gltfEmbeddedImageFile(const GltfDocument& document, int32_t bufferView,
                                  const std::filesystem::path& target);

// 64-bit FNV-1a of `bytes`.
uint64_t fnv1a64(std::span<const uint8_t> bytes);

// "gltf_embedded_" + the FNV-1a hash of `bytes` in 16 lower-case hex digits + ".png".
std::string gltfEmbeddedImageFileName(std::span<const uint8_t> bytes);

} // namespace vendrel::core
