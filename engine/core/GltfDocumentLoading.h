#pragma once

// Opening a glTF document for an importer: parse, load buffers, decode meshopt-compressed views and
// check every accessor against the data it reads.

#include "engine/core/GltfDocument.h"

#include <memory>
#include <string>

namespace vendrel::core {

// Null on failure, after one ERROR line naming the step, with nothing after the path:
//   "Failed to parse GLTF <label>: <path>", "Failed to load buffers for GLTF <label>: <path>",
//   "Failed to decode meshopt-compressed GLTF <label>: <path>".
// A parse or buffer failure is followed by a WARN line "GLTF: <path>: <reason>".
// `label` names the importer ("file", "Skin", "Anim"). Accessors that reach outside their data are
// marked not valid (reads from them return false) rather than failing the document.
std::unique_ptr<GltfDocument> loadGltfDocumentWithDecodedBuffers(const std::string& path, const std::string& label);

} // namespace vendrel::core
