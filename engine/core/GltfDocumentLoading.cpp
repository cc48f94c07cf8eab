#include "engine/core/GltfDocumentLoading.h"

#include "engine/core/GltfMeshoptDecoding.h"
#include "engine/core/Logger.h"

namespace vendrel::core {

namespace {

// The failure line itself stays exactly the path so log readers can match it; the cause follows on
// a line of its own.
void logReason(const std::string& path, const std::string& reason)
{
    if (!reason.empty()) {
        Logger::log(LogLevel::Warn, "GLTF: " + path + ": " + reason);
    }
}

} // namespace

std::unique_ptr<GltfDocument> loadGltfDocumentWithDecodedBuffers(const std::string& path, const std::string& label)
{
    std::string reason;
    std::unique_ptr<GltfDocument> document = parseGltfFile(path, &reason);
    if (!document) {
        Logger::log(LogLevel::Error, "Failed to parse GLTF " + label + ": " + path);
        logReason(path, reason);
        return nullptr;
    }
    if (!loadGltfBuffers(*document, &reason)) {
        Logger::log(LogLevel::Error, "Failed to load buffers for GLTF " + label + ": " + path);
        logReason(path, reason);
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
