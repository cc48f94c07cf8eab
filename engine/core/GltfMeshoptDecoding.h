#pragma once

#include "engine/core/GltfDocument.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::core {

// Decodes every meshopt-compressed buffer view that has no decoded block yet into a block of its
// own (count x stride bytes, owned by the view). False at the first view that cannot be decoded:
// unknown mode or filter, a stride the mode or filter does not allow, count x stride that overflows
// or differs from the view's byteLength, a source range outside its loaded buffer, or data the
// decoder rejects (including the newer v1 vertex codec). Views decoded before stay attached.
bool decodeGltfMeshoptCompressedBufferViews(GltfDocument& document);

// The colour filter (YCoCg with the scale carried in alpha's top bit), in place on `count`
// elements of `stride` 4 (8-bit components) or 8 (16-bit components) bytes.
void decodeMeshoptFilterColor(void* buffer, size_t count, size_t stride);

} // namespace vendrel::core
