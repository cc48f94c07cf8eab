#include "engine/core/GltfDocumentLoading.h"

#include "engine/core/GltfMeshoptDecoding.h"
#include "engine/core/Logger.h"

namespace vendrel::core {

std::unique_ptr<GltfDocument> loadGltfDocumentWithDecodedBuffers(const std::string& path, const std::string& label)
{
    std::string reason;
    std::unique_ptr<GltfDocument> document = parseGltfFile(path, &reason);
    if (!document) {
        Logger::log(LogLevel::Error, "Failed to parse GLTF " + label + ": " + path + " (" + reason + ")");
        return nullptr;
    }
    if (!loadGltfBuffers(*document, &reason)) {
        Logger::log(LogLevel::Error, "Failed to load buffers for GLTF " + label + ": " + path + " (" + reason + ")");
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
