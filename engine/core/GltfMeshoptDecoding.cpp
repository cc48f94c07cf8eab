/*
 * Decodes meshopt-compressed buffer views into byte blocks that each view owns. The public entry
 * walks the document's buffer views in order and hands each compressed view that has no block yet
 * to decodeView. decodeView checks the source range against its loaded buffer and the stride rules
 * in strideAllowed, then allocates count × stride bytes. It runs the meshoptimizer decoder for the
 * view's mode and then applies the view's filter in place. The colour filter has its own templated
 * code, decodeColor, used for 8-bit and 16-bit components.
 */
#include "engine/core/GltfMeshoptDecoding.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vendrel::core {

namespace {

// Each element holds Y, Co, Cg and A. Co and Cg are read as signed, then R = Y + Co − Cg, G = Y +
// Cg and B = Y − Co − Cg. All four components are then rescaled from the K-bit range to the full
// range of Unsigned.
template <typename Unsigned, typename Signed>
void decodeColor(uint8_t* bytes, size_t count)
{
    constexpr float kMax = float(std::numeric_limits<Unsigned>::max());
    for (size_t i = 0; i < count; ++i) {
        Unsigned in[4];
        std::memcpy(in, bytes + i * sizeof(in), sizeof(in));
        // The alpha component's highest set bit marks the bit depth K; `scale` is 2^K - 1.
        int scale = in[3];
        // The shifts copy the highest set bit into every lower bit. For example, alpha 0x5A (0101
        // 1010) becomes 0x7F, so scale is 127 and K is 7.
        scale |= scale >> 1;
        scale |= scale >> 2;
        scale |= scale >> 4;
        scale |= scale >> 8;
        const int y = in[0];
        const int co = Signed(in[1]);
        const int cg = Signed(in[2]);
        // Masking with scale >> 1 drops the marker bit, and the next line widens alpha from K − 1
        // to K bits by repeating its low bit. With scale 127, 0x5A & 0x3F is 26, which becomes 52.
        int a = in[3] & (scale >> 1);
        a = (a << 1) | (a & 1);
        const int rgba[4] = {y + co - cg, y + cg, y - co - cg, a};
        // With scale 127 and 8-bit output, factor is 255/127, so 52 becomes round(104.4) = 104. An
        // alpha of zero gives scale 0, and all four components come out as zero.
        const float factor = scale > 0 ? kMax / float(scale) : 0.0f;
        Unsigned out[4];
        for (int c = 0; c < 4; ++c) {
            // Valid streams stay in range; the clamp keeps corrupt ones from wrapping.
            out[c] = Unsigned(std::clamp(std::round(float(rgba[c]) * factor), 0.0f, kMax));
        }
        std::memcpy(bytes + i * sizeof(out), out, sizeof(out));
    }
}

// Attribute strides must be multiples of 4 up to 256, and index strides must be 2 or 4. Triangle
// lists also need a count divisible by 3. Filters apply only to attributes: octahedral and colour
// need stride 4 or 8, and quaternion needs exactly 8.
bool strideAllowed(const GltfMeshoptCompression& m)
{
    switch (m.mode) {
    case GltfMeshoptMode::Attributes:
        if (m.byteStride == 0 || m.byteStride > 256 || m.byteStride % 4 != 0) {
            return false;
        }
        break;
    case GltfMeshoptMode::Triangles:
        if ((m.byteStride != 2 && m.byteStride != 4) || m.count % 3 != 0) {
            return false;
        }
        break;
    case GltfMeshoptMode::Indices:
        if (m.byteStride != 2 && m.byteStride != 4) {
            return false;
        }
        break;
    default:
        return false;
    }
    switch (m.filter) {
    case GltfMeshoptFilter::None:
        return true;
    case GltfMeshoptFilter::Octahedral:
    case GltfMeshoptFilter::Color:
        return m.mode == GltfMeshoptMode::Attributes && (m.byteStride == 4 || m.byteStride == 8);
    case GltfMeshoptFilter::Quaternion:
        return m.mode == GltfMeshoptMode::Attributes && m.byteStride == 8;
    case GltfMeshoptFilter::Exponential:
        return m.mode == GltfMeshoptMode::Attributes;
    default:
        return false;
    }
}

bool decodeView(GltfDocument& document, GltfBufferView& view)
{
    const GltfMeshoptCompression& m = view.meshopt;
    if (m.buffer < 0 || size_t(m.buffer) >= document.buffers.size()) {
        return false;
    }
    const GltfBuffer& source = document.buffers[size_t(m.buffer)];
    if (!source.loaded || !strideAllowed(m)) {
        return false;
    }
    // The check is written as a subtraction so that offset + length cannot overflow. The first
    // test keeps that subtraction from wrapping.
    if (m.byteOffset > source.data.size() || m.byteLength > source.data.size() - m.byteOffset) {
        return false;
    }
    // Division guard: count × stride must fit in 64 bits before it is compared with the view's
    // byteLength.
    if (m.count != 0 && m.byteStride > std::numeric_limits<uint64_t>::max() / m.count) {
        return false;
    }
    const uint64_t size = m.count * m.byteStride;
    if (size != view.byteLength) {
        return false;
    }
    // At least one byte is allocated, so a zero-count view still gets a non-null block, and that
    // non-null block is what makes later calls skip the view.
    std::unique_ptr<uint8_t[], GltfFreeDeleter> block(static_cast<uint8_t*>(std::malloc(size_t(std::max<uint64_t>(size, 1)))));
    if (!block) {
        return false;
    }
    const uint8_t* data = source.data.data() + m.byteOffset;
    const size_t count = size_t(m.count);
    const size_t stride = size_t(m.byteStride);
    int result = -1;
    switch (m.mode) {
    case GltfMeshoptMode::Attributes:
        result = meshopt_decodeVertexBuffer(block.get(), count, stride, data, size_t(m.byteLength));
        break;
    case GltfMeshoptMode::Triangles:
        result = meshopt_decodeIndexBuffer(block.get(), count, stride, data, size_t(m.byteLength));
        break;
    case GltfMeshoptMode::Indices:
        result = meshopt_decodeIndexSequence(block.get(), count, stride, data, size_t(m.byteLength));
        break;
    default:
        break;
    }
    // A nonzero decoder result rejects the view. The block's deleter frees it, and the view keeps
    // no decoded data.
    if (result != 0) {
        return false;
    }
    // Filters run in place on the whole decoded block, after the mode decoder has filled it.
    switch (m.filter) {
    case GltfMeshoptFilter::Octahedral:
        meshopt_decodeFilterOct(block.get(), count, stride);
        break;
    case GltfMeshoptFilter::Quaternion:
        meshopt_decodeFilterQuat(block.get(), count, stride);
        break;
    case GltfMeshoptFilter::Exponential:
        meshopt_decodeFilterExp(block.get(), count, stride);
        break;
    case GltfMeshoptFilter::Color:
        decodeMeshoptFilterColor(block.get(), count, stride);
        break;
    default:
        break;
    }
    // This is reached only on success, so decoded and decodedSize are always set together.
    view.decoded = std::move(block);
    view.decodedSize = size;
    return true;
}

} // namespace

// Any stride other than 4 or 8 leaves the buffer untouched; strideAllowed admits only those two
// strides for the colour filter.
void decodeMeshoptFilterColor(void* buffer, size_t count, size_t stride)
{
    if (stride == 4) {
        decodeColor<uint8_t, int8_t>(static_cast<uint8_t*>(buffer), count);
    } else if (stride == 8) {
        decodeColor<uint16_t, int16_t>(static_cast<uint8_t*>(buffer), count);
    }
}

bool decodeGltfMeshoptCompressedBufferViews(GltfDocument& document)
{
    for (GltfBufferView& view : document.bufferViews) {
        // Views that already hold a block are skipped, so a call after a failure resumes at the
        // view that failed.
        if (!view.hasMeshopt || view.decoded) {
            continue;
        }
        if (!decodeView(document, view)) {
            return false;
        }
    }
    return true;
}

} // namespace vendrel::core
