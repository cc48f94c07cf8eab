/*
 * Reads a material library file line by line into a name-keyed map. Each "newmtl" line resets that
 * name's entry and makes it the current one, and the Kd, diffuse, bump and roughness lines that
 * follow fill that entry. Texture paths are stored as written except that backslashes become
 * slashes. Only a file that cannot be opened returns false.
 */
#include "engine/core/Logger.h"
#include "engine/core/MeshLoader.h"
#include "engine/core/MeshLoaderObjText.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace vendrel::core {

namespace {

// Libraries written on Windows name their textures with backslashes (".\\tex.jpg").
std::string mtlTexturePath(std::string_view word)
{
    // The view points into the caller's line buffer, so the path is copied before it is rewritten.
    std::string path(word);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace

bool MeshLoader::loadMTL(std::string_view path, MaterialLibrary& materials)
{
    std::ifstream file(std::filesystem::path(std::string(path)), std::ios::binary);
    if (!file) {
        Logger::log(LogLevel::Error, "Failed to open MTL file: " + std::string(path));
        return false;
    }
    MaterialDef* current = nullptr;
    std::string text;
    while (std::getline(file, text)) {
        objtext::trimLineEnd(text);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        const std::string_view line = text;
        size_t pos = 0;
        const std::string_view keyword = objtext::nextWord(line, pos);
        if (keyword == "newmtl") {
            const std::string name(objtext::nextWord(line, pos));
            // A repeated newmtl name reuses the existing entry but clears it first, so the later
            // block replaces the earlier one instead of merging with it.
            MaterialDef& material = materials[name];
            material = MaterialDef{};
            material.name = name;
            current = &material;
            continue;
        }
        // Attribute lines before the first newmtl have no material to fill and are dropped.
        if (!current) {
            continue;
        }
        if (keyword == "Kd") {
            // The three floats go to consecutive fields starting at x; a short line such as "Kd
            // 0.5" gives (0.5, 0, 0).
            objtext::readFloats(line, pos, &current->diffuseColor.x, 3);
        } else if (keyword == "map_Kd") {
            current->diffuseTexturePath = mtlTexturePath(objtext::nextWord(line, pos));
        } else if (keyword == "map_Bump" || keyword == "bump" || keyword == "norm") {
            std::string_view name = objtext::nextWord(line, pos);
            // Handles "bump -bm 0.3 n.png": the option word and its scale are skipped, and "n.png"
            // becomes the path.
            if (name == "-bm") {
                objtext::nextWord(line, pos); // the bump scale
                name = objtext::nextWord(line, pos);
            }
            current->normalTexturePath = mtlTexturePath(name);
        } else if (keyword == "map_Ns" || keyword == "map_Pr") {
            current->roughnessTexturePath = mtlTexturePath(objtext::nextWord(line, pos));
        }
    }
    Logger::log(LogLevel::Info, "Loaded MTL file: " + std::string(path));
    return true;
}

} // namespace vendrel::core
