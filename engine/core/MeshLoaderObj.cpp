/*
 * Loads an OBJ file in two passes over one stream. The first pass reads only the head of the file
 * and loads every "mtllib" library it names, resolved against the OBJ's folder, into one shared
 * map. The stream is then rewound to the first other statement, and parseBody builds the vertices,
 * indices and sub-mesh ranges. Tangents are filled in afterwards. Returns false when the file
 * cannot be opened or the body is malformed.
 */
#include "engine/core/Logger.h"
#include "engine/core/MeshLoader.h"
#include "engine/core/MeshLoaderObjText.h"

#include <fstream>
#include <string>

namespace vendrel::core {

bool MeshLoader::loadOBJ(std::string_view path, MeshData& out)
{
    const std::filesystem::path filePath{std::string(path)};
    std::ifstream file(filePath, std::ios::binary);
    if (!file) {
        Logger::log(LogLevel::Error, "Failed to open OBJ file: " + std::string(path));
        return false;
    }
    const std::filesystem::path folder = filePath.parent_path();

    // Material libraries are only read from the head of the file: comments, blank lines and
    // "mtllib" lines before the first other statement.
    MaterialLibrary materials;
    // Holds the offset just past the last head line consumed, so the statement that ended the head
    // is read again by parseBody.
    std::streampos bodyStart = file.tellg();
    std::string text;
    while (std::getline(file, text)) {
        objtext::trimLineEnd(text);
        if (!text.empty() && text[0] != '#') {
            size_t pos = 0;
            const std::string_view line = text;
            if (objtext::nextWord(line, pos) != "mtllib") {
                break;
            }
            // Only the first name on an mtllib line is loaded. A library that fails is logged by
            // loadMTL and skipped.
            const std::string_view name = objtext::nextWord(line, pos);
            loadMTL((folder / std::filesystem::path(std::string(name))).string(), materials);
        }
        bodyStart = file.tellg();
    }
    // Reaching the end of the file in getline sets the fail state, which would make the seek and
    // every later read fail.
    file.clear();
    file.seekg(bodyStart);

    if (!parseBody(file, folder, materials, out, nullptr)) {
        return false;
    }
    // This runs after parseBody, which has already supplied normals and texture coordinates where
    // the file had none, so the tangent step has coordinates to work from.
    generateMissingVertexTangents(out);
    Logger::log(LogLevel::Info,
                "Loaded OBJ: " + std::string(path) + " (Vertices: " + std::to_string(out.vertices.size) + ")");
    return true;
}

} // namespace vendrel::core
