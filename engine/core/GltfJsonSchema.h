#pragma once

// The glTF JSON schema: reads a document's JSON text into its records, checking every field's type
// and every index's range. Shared by the plain .gltf path and the GLB container.

#include "engine/core/GltfDocument.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vendrel::core {

// Fills `doc` (which may already hold a GLB's binary chunk) from `text`; null with `reason` set when
// the text is not JSON or not a valid document.
std::unique_ptr<GltfDocument> parseGltfJsonText(std::span<const uint8_t> text, std::unique_ptr<GltfDocument> doc,
                                                std::string& reason);

} // namespace vendrel::core
