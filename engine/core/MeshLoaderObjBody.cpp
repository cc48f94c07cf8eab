/*
 * Parses the statements of an OBJ body. The rest of the stream is read into one string and split
 * into lines. Positions, texture coordinates and normals are collected into 1-based lists. Each
 * face corner becomes a new vertex, and each polygon becomes a fan of triangles. "usemtl" lines
 * split the index buffer into sub-mesh ranges, each carrying its material's resolved texture
 * paths. After the last line, flat normals and planar texture coordinates are generated when the
 * file supplied none.
 */
#include "engine/core/MeshLoader.h"
#include "engine/core/MeshLoaderObjText.h"

#include <charconv>
#include <string>
#include <vector>

namespace vendrel::core {

namespace {

using namespace objtext;

// An optional sign then at least one digit; what follows the digits is ignored. False for no
// number or a value outside the signed 32-bit range.
bool readCornerInt(std::string_view text, int32_t& out)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a leading '-' but not '+', so "+5" reads 5 here while "+-5" is refused.
    if (first < last && *first == '+') {
        ++first;
        if (first < last && *first == '-') {
            return false;
        }
    }
    const auto result = std::from_chars(first, last, out);
    return result.ec == std::errc();
}

std::string joinPath(const std::filesystem::path& baseDir, const std::string& name)
{
    return (baseDir / std::filesystem::path(name)).string();
}

// Parse state shared by the face and material helpers for one parseBody call.
struct BodyState {
    std::vector<Vec3> positions;
    std::vector<Vec2> texcoords;
    std::vector<Vec3> normals;
    bool hasMaterial = false;
    std::string materialName;
    Vec3 color{1.0f, 1.0f, 1.0f};
    std::string diffusePath;
    std::string normalPath;
    std::string roughnessPath;
    // First index of the current material's range; faces before the first usemtl belong to no
    // range.
    uint32_t rangeStart = 0;
    std::vector<uint32_t> corners;
    std::string cornerWord; // the corner being split, reused so that a warm parse allocates nothing
};

// Emits a range only when the current material received indices. For example, rangeStart 6 with 12
// indices gives a range starting at 6 with 6 indices.
void closeRange(BodyState& state, MeshData& out)
{
    const uint32_t indexCount = uint32_t(out.indices.size);
    if (state.rangeStart < indexCount) {
        out.subMeshRanges.push_back(SubMeshRange{state.rangeStart, indexCount - state.rangeStart, state.diffusePath,
                                                 state.normalPath, state.roughnessPath});
    }
}

void switchMaterial(BodyState& state, std::string_view name, const std::filesystem::path& baseDir,
                    const MaterialLibrary& materials, MeshData& out)
{
    // A repeated usemtl with the same name keeps the open range, so the faces are not split.
    if (state.hasMaterial && name == state.materialName) {
        return;
    }
    if (state.hasMaterial) {
        closeRange(state, out);
    }
    state.rangeStart = uint32_t(out.indices.size);
    state.hasMaterial = true;
    state.materialName.assign(name);
    state.diffusePath.clear();
    state.normalPath.clear();
    state.roughnessPath.clear();
    const auto it = materials.find(state.materialName);
    // An unknown material still opens a range, with white color and no textures.
    if (it == materials.end()) {
        state.color = {1.0f, 1.0f, 1.0f};
        return;
    }
    const MaterialDef& material = it->second;
    state.color = material.diffuseColor;
    // For each texture kind, the resolved path goes to the open range and also to the mesh-wide
    // slot while that slot is still empty, so the mesh keeps the first one set.
    const std::pair<const std::string*, std::pair<std::string*, std::string*>> kinds[] = {
        {&material.diffuseTexturePath, {&state.diffusePath, &out.diffuseTexturePath}},
        {&material.normalTexturePath, {&state.normalPath, &out.normalTexturePath}},
        {&material.roughnessTexturePath, {&state.roughnessPath, &out.roughnessTexturePath}},
    };
    for (const auto& [name_, targets] : kinds) {
        if (name_->empty()) {
            continue;
        }
        *targets.first = joinPath(baseDir, *name_);
        if (targets.second->empty()) {
            *targets.second = *targets.first;
        }
    }
}

template <typename T>
T pick(const std::vector<T>& list, int32_t index)
{
    // OBJ indices are 1-based; zero, negative or too-large indices give T{}. For example, index 3
    // with two positions gives T{}.
    return (index >= 1 && uint64_t(index) <= list.size()) ? list[size_t(index - 1)] : T{};
}

// Each corner makes a fresh vertex, so the vertex count equals the corner count. A malformed
// corner makes the whole parse fail.
bool parseFace(BodyState& state, std::string_view line, size_t pos, MeshData& out, Array<uint32_t>* positionIndices)
{
    state.corners.clear();
    for (std::string_view word = nextWord(line, pos); !word.empty(); word = nextWord(line, pos)) {
        state.cornerWord.assign(word);
        const ObjFaceVertexIndices corner = parseObjFaceVertexToken(state.cornerWord);
        if (corner.malformed) {
            return false;
        }
        Vertex vertex;
        vertex.position = pick(state.positions, corner.position);
        vertex.uv = pick(state.texcoords, corner.texcoord);
        vertex.normal = pick(state.normals, corner.normal);
        vertex.color = state.color;
        state.corners.push_back(uint32_t(out.vertices.size));
        out.vertices.push_back(vertex);
        if (positionIndices) {
            // Records the 0-based source position of each vertex, or 0 when the corner has no
            // valid position.
            positionIndices->push_back(corner.position >= 1 ? uint32_t(corner.position - 1) : 0u);
        }
    }
    // Fan triangulation: a quad with corners 0-3 gives the triangles (0,1,2) and (0,2,3). A face
    // with fewer than three corners adds vertices but no indices.
    for (size_t i = 2; i < state.corners.size(); ++i) {
        out.indices.push_back(state.corners[0]);
        out.indices.push_back(state.corners[i - 1]);
        out.indices.push_back(state.corners[i]);
    }
    return true;
}

// Because parseFace gives each corner its own vertex, each vertex normally gets the normal of its
// single triangle, which produces faceted shading. Normals shorter than 1e-5 are left
// unnormalized.
void generateFlatNormals(MeshData& out)
{
    const uint64_t vertexCount = out.vertices.size;
    for (uint64_t k = 0; k + 2 < out.indices.size; k += 3) {
        const uint32_t a = out.indices[k], b = out.indices[k + 1], c = out.indices[k + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
            continue;
        }
        const Vec3 p0 = out.vertices[a].position;
        Vec3 n = cross(out.vertices[b].position - p0, out.vertices[c].position - p0);
        const float length = n.length();
        if (length > 1e-5f) {
            n = n * (1.0f / length);
        }
        out.vertices[a].normal = n;
        out.vertices[b].normal = n;
        out.vertices[c].normal = n;
    }
}

// The rest of the stream in one block: line splitting on a block is much cheaper than getline.
std::string readRest(std::istream& in)
{
    std::string text;
    const std::istream::pos_type start = in.tellg();
    // When the stream can report its end, the string is reserved once. If it cannot, the seek
    // fails, the size check is skipped, and clear() resets the state for reading.
    if (start != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::istream::pos_type end = in.tellg();
        if (end != std::istream::pos_type(-1) && end > start) {
            text.reserve(size_t(end - start));
        }
        in.seekg(start);
    }
    in.clear();
    char chunk[1 << 16];
    // A short final read sets fail but leaves gcount above zero, so the last partial chunk is
    // still appended.
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
        text.append(chunk, size_t(in.gcount()));
    }
    return text;
}

// Room for the faces ahead, counted as triangles, so the big arrays do not regrow line by line.
void reserveForFaces(std::string_view text, MeshData& out, Array<uint32_t>* positionIndices)
{
    uint64_t faces = 0;
    for (size_t pos = 0; pos < text.size();) {
        // Only lines whose first character is 'f' are counted, each as one triangle, so polygons
        // with more corners still grow the arrays.
        if (text[pos] == 'f' && pos + 1 < text.size() && isBlank(text[pos + 1])) {
            ++faces;
        }
        const size_t next = text.find('\n', pos);
        pos = next == std::string_view::npos ? text.size() : next + 1;
    }
    out.vertices.reserve(out.vertices.size + 3 * faces);
    out.indices.reserve(out.indices.size + 3 * faces);
    if (positionIndices) {
        positionIndices->reserve(positionIndices->size + 3 * faces);
    }
}

} // namespace

// Splits a corner written as "p", "p/t", "p//n" or "p/t/n". Any part that does not parse sets
// malformed and zeroes that field.
ObjFaceVertexIndices parseObjFaceVertexToken(const std::string& token)
{
    // Split as a view: the parts are read in place, never copied.
    const std::string_view word(token);
    ObjFaceVertexIndices result;
    auto part = [&](std::string_view text, int32_t& out) {
        if (!readCornerInt(text, out)) {
            result.malformed = true;
            out = 0;
        }
    };
    const size_t s1 = word.find('/');
    if (s1 == std::string_view::npos) {
        part(word, result.position);
        return result;
    }
    part(word.substr(0, s1), result.position);
    // For "3/" the slash is the last character, so the empty text after it is parsed as the
    // texcoord and marked malformed.
    const size_t s2 = s1 + 1 < word.size() ? word.find('/', s1 + 1) : std::string_view::npos;
    if (s2 == std::string_view::npos) {
        part(word.substr(s1 + 1), result.texcoord);
        return result;
    }
    // In "3//7" the slashes are adjacent, so the texcoord keeps its default and only the position
    // and normal are read.
    if (s2 > s1 + 1) {
        part(word.substr(s1 + 1, s2 - s1 - 1), result.texcoord);
    }
    part(word.substr(s2 + 1), result.normal);
    return result;
}

bool MeshLoader::parseBody(std::istream& in, const std::filesystem::path& baseDir, const MaterialLibrary& materials,
                           MeshData& out, Array<uint32_t>* positionIndices)
{
    BodyState state;
    // Every line is a view into this string, so it must outlive the loop.
    const std::string content = readRest(in);
    reserveForFaces(content, out, positionIndices);
    for (size_t lineStart = 0; lineStart < content.size();) {
        const size_t newline = content.find('\n', lineStart);
        const size_t lineEnd = newline == std::string::npos ? content.size() : newline;
        std::string_view line(content.data() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        size_t pos = 0;
        const std::string_view keyword = nextWord(line, pos);
        if (keyword == "v") {
            Vec3 p;
            readFloats(line, pos, &p.x, 3);
            state.positions.push_back(p);
        } else if (keyword == "vt") {
            Vec2 t;
            readFloats(line, pos, &t.x, 2);
            state.texcoords.push_back(t);
        } else if (keyword == "vn") {
            Vec3 n;
            readFloats(line, pos, &n.x, 3);
            state.normals.push_back(n);
        } else if (keyword == "f") {
            if (!parseFace(state, line, pos, out, positionIndices)) {
                return false;
            }
        } else if (keyword == "usemtl") {
            // Other keywords, including object, group, smoothing and any later mtllib lines, are
            // ignored.
            switchMaterial(state, nextWord(line, pos), baseDir, materials, out);
        }
    }
    if (state.hasMaterial) {
        closeRange(state, out);
    }
    // Only when the file has no "vn" at all; corners in a file with some normals keep whatever
    // pick returned.
    if (state.normals.empty()) {
        generateFlatNormals(out);
    }
    if (state.texcoords.empty()) {
        for (Vertex& v : out.vertices) {
            // Planar mapping from x and z, so the range -1 to 1 covers 0 to 1. For example, x=1
            // and z=-1 give (1, 0).
            v.uv = {v.position.x * 0.5f + 0.5f, v.position.z * 0.5f + 0.5f};
        }
    }
    return true;
}

} // namespace vendrel::core
