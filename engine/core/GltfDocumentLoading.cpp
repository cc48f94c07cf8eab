#include "engine/core/GltfDocumentLoading.h"

#include "engine/core/GltfMeshoptDecoding.h"
#include "engine/core/Logger.h"

namespace vendrel::core {

std::unique_ptr<GltfDocument> loadGltfDocumentWithDecodedBuffers(const std::string& path, const std::string& label)
{
    std::unique_ptr<GltfDocument> document = parseGltfFile(path);
    if (!document) {
        Logger::log(LogLevel::Error, "Failed to parse GLTF " + label + ": " + path);
        return nullptr;
    }
    if (!loadGltfBuffers(*document)) {
        Logger::log(LogLevel::Error, "Failed to load buffers for GLTF " + label + ": " + path);
        return nullptr;
    }
    if (!decodeGltfMeshoptCompressedBufferViews(*document)) {
        Logger::log(LogLevel::Error, "Failed to decode meshopt-compressed GLTF " + label + ": " + path);
        return nullptr;
    }
    validateGltfAccessors(*document);
    return document;
}

} // namespace vendrel::core
