/*
 * Turns glTF accessors into numbers. validateGltfAccessors first sets each accessor's valid flag
 * by checking its element layout against the bytes its buffer views actually hold, and every
 * reader below refuses an accessor whose flag is false. Single-element reads go through
 * elementBytes, which searches the sparse entries for each element, while unpack and
 * GltfAccessorReader::open copy the dense data once and then lay the sparse entries over it in
 * order. Byte layout comes from componentSize, elementSize and componentOffset, which together
 * encode glTF's four-byte column alignment for small matrices. An accessor over a buffer not yet
 * loaded fails validation, because its view data comes back empty and no longer matches the view's
 * byteLength.
 */
#include "engine/core/GltfDocument.h"

#include <cstring>
#include <limits>
#include <type_traits>

// Accessors: their validation against the buffer views, element reads, whole unpacks with sparse
// substitution, and the strided reader.

namespace vendrel::core {

namespace {

// Byte width of one component; 0 for anything outside the six component types, which makes
// elementSize 0 and so fails validation.
uint32_t componentSize(GltfComponentType type)
{
    switch (type) {
    case GltfComponentType::Int8:
    case GltfComponentType::UInt8:
        return 1;
    case GltfComponentType::Int16:
    case GltfComponentType::UInt16:
        return 2;
    case GltfComponentType::UInt32:
    case GltfComponentType::Float:
        return 4;
    default:
        return 0;
    }
}

// a * b + c without wrapping; false on overflow.
bool mulAdd(uint64_t a, uint64_t b, uint64_t c, uint64_t& out)
{
    // Tests a <= (max - c) / b by dividing, so the test itself cannot wrap; with b == 0 the result
    // is simply c.
    if (b != 0 && a > (std::numeric_limits<uint64_t>::max() - c) / b) {
        return false;
    }
    out = a * b + c;
    return true;
}

// Bytes of one element, with the column padding glTF requires for small matrices.
uint64_t elementSize(const GltfAccessor& a)
{
    const uint32_t c = componentSize(a.componentType);
    switch (a.type) {
    case GltfAccessorType::Mat2:
        // Each column starts on a 4-byte boundary: bytes pad two columns of 2 up to 8, shorts give
        // 2 x 2 x 2 = 8 with no padding, floats give 16.
        return c == 1 ? 8 : 4ull * c;
    case GltfAccessorType::Mat3:
        // A 3-component column rounds up to 4-byte alignment: bytes 3 -> 4 so 12, shorts 6 -> 8 so
        // 24, floats need nothing so 36.
        return c == 1 ? 12 : c == 2 ? 24 : 9ull * c;
    default:
        return uint64_t(gltfComponentCount(a.type)) * c;
    }
}

// Byte offset of a column-major component inside one element, skipping the padding elementSize
// counts; a Mat3 of shorts puts component 4 (column 1, row 1) at 1 * 4 * 2 + 1 * 2 = 10.
uint64_t componentOffset(const GltfAccessor& a, uint32_t component)
{
    const uint32_t c = componentSize(a.componentType);
    if (a.type == GltfAccessorType::Mat2 && c == 1) {
        // Mat2 of bytes: component 3 (column 1, row 1) lies at 1 * 4 + 1 = 5.
        return (component / 2) * 4 + component % 2;
    }
    if (a.type == GltfAccessorType::Mat3 && c < 4) {
        return (component / 3) * 4 * c + (component % 3) * c;
    }
    return uint64_t(component) * c;
}

// The view's byteStride when it sets one, else tightly packed elements; an accessor without a view
// always gets elementSize.
uint64_t elementStride(const GltfDocument& doc, const GltfAccessor& a)
{
    const uint32_t viewStride = a.bufferView >= 0 ? doc.bufferViews[size_t(a.bufferView)].byteStride : 0;
    return viewStride != 0 ? viewStride : elementSize(a);
}

// Does [offset, offset + count elements) fit in `available` bytes?
bool rangeFits(uint64_t offset, uint64_t count, uint64_t stride, uint64_t size, uint64_t available)
{
    // An empty range only needs its start to lie inside the bytes.
    if (count == 0) {
        return offset <= available;
    }
    uint64_t end = 0;
    // The last element starts at (count - 1) * stride and ends size bytes later, so no stride
    // padding is demanded after it: count 3, stride 16, size 12 needs 44 bytes past offset, not
    // 48.
    return mulAdd(count - 1, stride, size, end) && offset <= available && end <= available - offset;
}

// True when every byte a reader will touch lies inside view data: the dense range and, for sparse
// accessors, both the index array and the value array.
bool accessorValid(const GltfDocument& doc, const GltfAccessor& a)
{
    const uint64_t size = elementSize(a);
    if (size == 0 || a.count == 0) {
        return false; // glTF requires at least one element; readers would unpack into nothing
    }
    if (a.bufferView >= 0) {
        const GltfBufferView& view = doc.bufferViews[size_t(a.bufferView)];
        // A stride shorter than the element would make neighbouring elements overlap.
        if (view.byteStride != 0 && view.byteStride < size) {
            return false;
        }
        const std::span<const uint8_t> data = gltfBufferViewData(doc, a.bufferView);
        // A view whose buffer is unloaded or too short yields an empty span here, which differs
        // from byteLength and fails.
        if (data.size() != view.byteLength ||
            !rangeFits(a.byteOffset, a.count, elementStride(doc, a), size, data.size())) {
            return false;
        }
    }
    if (a.hasSparse) {
        const GltfAccessorSparse& s = a.sparse;
        const GltfBufferView& indexView = doc.bufferViews[size_t(s.indicesBufferView)];
        const GltfBufferView& valueView = doc.bufferViews[size_t(s.valuesBufferView)];
        const std::span<const uint8_t> indices = gltfBufferViewData(doc, s.indicesBufferView);
        const std::span<const uint8_t> values = gltfBufferViewData(doc, s.valuesBufferView);
        const uint32_t indexSize = componentSize(s.indicesComponentType);
        // Sparse indices are packed at their component width and sparse values at elementSize, so
        // each is checked with stride equal to size.
        if (indices.size() != indexView.byteLength || values.size() != valueView.byteLength ||
            !rangeFits(s.indicesByteOffset, s.count, indexSize, indexSize, indices.size()) ||
            !rangeFits(s.valuesByteOffset, s.count, size, size, values.size())) {
            return false;
        }
    }
    return true;
}

// Pointer to element `index` of the accessor's data, after sparse substitution; null for an
// element of an accessor without view that no sparse entry replaces.
const uint8_t* elementBytes(const GltfDocument& doc, const GltfAccessor& a, uint64_t index, uint64_t& stride)
{
    if (a.hasSparse) {
        const GltfAccessorSparse& s = a.sparse;
        const std::span<const uint8_t> indices = gltfBufferViewData(doc, s.indicesBufferView);
        const uint32_t indexSize = componentSize(s.indicesComponentType);
        // The last matching entry wins, as a dense replay of the entries would give.
        for (uint64_t k = s.count; k-- > 0;) {
            // Scans backwards over all entries, so each element read costs time linear in the
            // sparse count.
            if (gltfComponentUint(indices.data() + s.indicesByteOffset + k * indexSize, s.indicesComponentType) ==
                index) {
                // stride reports the spacing of the array the pointer lies in: elementSize for
                // packed sparse values, the view stride below.
                stride = elementSize(a);
                return gltfBufferViewData(doc, s.valuesBufferView).data() + s.valuesByteOffset + k * stride;
            }
        }
    }
    // No view and no sparse hit: the element is all zeros, which readElement writes itself on a
    // null pointer.
    if (a.bufferView < 0) {
        return nullptr;
    }
    stride = elementStride(doc, a);
    return gltfBufferViewData(doc, a.bufferView).data() + a.byteOffset + index * stride;
}

// Fills out with count x components converted values, element by element; an invalid accessor
// leaves out empty and returns false. Sparse entries are applied in file order after the dense
// data, so a later entry for the same element overwrites an earlier one.
template <typename T, typename Convert>
bool unpack(const GltfDocument& doc, const GltfAccessor& a, std::vector<T>& out, Convert convert)
{
    out.clear();
    if (!a.valid) {
        return false;
    }
    const uint32_t components = gltfComponentCount(a.type);
    // The zero fill is the whole base of an accessor without a view.
    out.assign(size_t(a.count) * components, T(0));
    if (a.bufferView >= 0) {
        const uint8_t* base = gltfBufferViewData(doc, a.bufferView).data() + a.byteOffset;
        const uint64_t stride = elementStride(doc, a);
        T* dst = out.data();
        // Tightly packed floats into float output are copied bytewise, without calling convert per
        // component.
        if (a.componentType == GltfComponentType::Float && std::is_same_v<T, float> &&
            stride == uint64_t(components) * 4) {
            std::memcpy(dst, base, size_t(a.count) * components * 4);
        } else {
            // Offsets are computed once per accessor; 16 entries cover Mat4, the largest component
            // count.
            uint64_t offsets[16];
            for (uint32_t c = 0; c < components; ++c) {
                offsets[c] = componentOffset(a, c);
            }
            for (uint64_t i = 0; i < a.count; ++i, base += stride) {
                for (uint32_t c = 0; c < components; ++c) {
                    *dst++ = convert(base + offsets[c]);
                }
            }
        }
    }
    if (a.hasSparse) {
        const GltfAccessorSparse& s = a.sparse;
        const uint8_t* indices = gltfBufferViewData(doc, s.indicesBufferView).data() + s.indicesByteOffset;
        const uint8_t* values = gltfBufferViewData(doc, s.valuesBufferView).data() + s.valuesByteOffset;
        const uint32_t indexSize = componentSize(s.indicesComponentType);
        const uint64_t size = elementSize(a);
        for (uint64_t k = 0; k < s.count; ++k) {
            const uint32_t target = gltfComponentUint(indices + k * indexSize, s.indicesComponentType);
            if (target >= a.count) {
                continue; // a sparse entry outside the accessor changes nothing
            }
            for (uint32_t c = 0; c < components; ++c) {
                out[size_t(target) * components + c] = convert(values + k * size + componentOffset(a, c));
            }
        }
    }
    return true;
}

// Writes one element into out[0..components); when outCount is below the component count nothing
// is written and false is returned.
template <typename T, typename Convert>
bool readElement(const GltfDocument& doc, const GltfAccessor& a, uint64_t index, T* out, uint32_t outCount,
                 Convert convert)
{
    const uint32_t components = gltfComponentCount(a.type);
    if (!a.valid || index >= a.count || outCount < components) {
        return false;
    }
    uint64_t stride = 0;
    const uint8_t* element = elementBytes(doc, a, index, stride);
    for (uint32_t c = 0; c < components; ++c) {
        out[c] = element ? convert(element + componentOffset(a, c)) : T(0);
    }
    return true;
}

} // namespace

// Sets each accessor's valid flag and returns how many failed. Both the layout checks and the byte
// budget below read loaded buffer and decoded view sizes, so it belongs after buffers are loaded
// and views decoded.
uint64_t validateGltfAccessors(GltfDocument& document)
{
    // An accessor without a view is all zeros (plus sparse values); it may not claim more bytes
    // than the document holds, so a forged count cannot make readers allocate without bound.
    uint64_t documentBytes = 0;
    for (const GltfBuffer& buffer : document.buffers) {
        documentBytes += buffer.data.size();
    }
    for (const GltfBufferView& view : document.bufferViews) {
        // Decoded views count as well, since their bytes live outside the buffers.
        documentBytes += view.decodedSize;
    }
    uint64_t invalid = 0;
    for (GltfAccessor& accessor : document.accessors) {
        uint64_t bytes = 0;
        // An accessor without a view holding 1,000,000 float Vec3 elements claims 12,000,000 bytes
        // and is marked invalid when buffers and decoded views hold fewer in total.
        accessor.valid = accessorValid(document, accessor) &&
                         (accessor.bufferView >= 0 ||
                          (mulAdd(accessor.count, elementSize(accessor), 0, bytes) && bytes <= documentBytes));
        invalid += accessor.valid ? 0 : 1;
    }
    return invalid;
}

// Mat2 and Mat3 count their components without padding; Invalid gives 0, which makes the accessor
// invalid.
uint32_t gltfComponentCount(GltfAccessorType type)
{
    switch (type) {
    case GltfAccessorType::Scalar: return 1;
    case GltfAccessorType::Vec2: return 2;
    case GltfAccessorType::Vec3: return 3;
    case GltfAccessorType::Vec4: return 4;
    case GltfAccessorType::Mat2: return 4;
    case GltfAccessorType::Mat3: return 9;
    case GltfAccessorType::Mat4: return 16;
    default: return 0;
    }
}

// Each component goes through gltfComponentFloat with the accessor's normalized flag.
bool readGltfAccessorFloat(const GltfDocument& document, const GltfAccessor& accessor, uint64_t index, float* out,
                           uint32_t outCount)
{
    const GltfComponentType type = accessor.componentType;
    const bool normalized = accessor.normalized;
    return readElement(document, accessor, index, out, outCount,
                       [&](const uint8_t* p) { return gltfComponentFloat(p, type, normalized); });
}

bool readGltfAccessorUint(const GltfDocument& document, const GltfAccessor& accessor, uint64_t index, uint32_t* out,
                          uint32_t outCount)
{
    const GltfComponentType type = accessor.componentType;
    return readElement(document, accessor, index, out, outCount,
                       [&](const uint8_t* p) { return gltfComponentUint(p, type); });
}

// Only scalar accessors supply indices; the component is read as an unsigned integer.
bool readGltfAccessorIndex(const GltfDocument& document, const GltfAccessor& accessor, uint64_t index,
                           uint32_t& out)
{
    if (accessor.type != GltfAccessorType::Scalar) {
        return false;
    }
    return readGltfAccessorUint(document, accessor, index, &out, 1);
}

bool unpackGltfAccessorFloats(const GltfDocument& document, const GltfAccessor& accessor, std::vector<float>& out)
{
    const GltfComponentType type = accessor.componentType;
    const bool normalized = accessor.normalized;
    return unpack(document, accessor, out, [&](const uint8_t* p) { return gltfComponentFloat(p, type, normalized); });
}

// out is cleared before refusing a non-scalar accessor, so callers never see indices left from an
// earlier call.
bool unpackGltfAccessorIndices(const GltfDocument& document, const GltfAccessor& accessor, std::vector<uint32_t>& out)
{
    if (accessor.type != GltfAccessorType::Scalar) {
        out.clear();
        return false;
    }
    const GltfComponentType type = accessor.componentType;
    return unpack(document, accessor, out, [&](const uint8_t* p) { return gltfComponentUint(p, type); });
}

// Prepares base, stride and offsets for strided reads. A dense accessor without sparse entries
// reads straight from view data, so the document must outlive the reader unchanged; otherwise the
// elements are copied once into packed, which base then points into.
bool GltfAccessorReader::open(const GltfDocument& document, const GltfAccessor& accessor)
{
    packed.clear();
    if (!accessor.valid) {
        return false;
    }
    const uint64_t count = accessor.count;
    type = accessor.componentType;
    normalized = accessor.normalized;
    componentCount = gltfComponentCount(accessor.type);
    floatsPacked = type == GltfComponentType::Float;
    for (uint32_t c = 0; c < componentCount; ++c) {
        offsets[c] = componentOffset(accessor, c);
        // floatsPacked holds only when every component sits at 4 * c; float matrices qualify
        // because componentOffset adds no padding for 4-byte components.
        floatsPacked = floatsPacked && offsets[c] == uint64_t(c) * 4;
    }
    if (accessor.bufferView >= 0 && !accessor.hasSparse) {
        base = gltfBufferViewData(document, accessor.bufferView).data() + accessor.byteOffset;
        stride = elementStride(document, accessor);
        return true;
    }
    // Sparse or without a view: the elements once, packed, with the sparse entries applied.
    const uint64_t size = elementSize(accessor);
    // count * size is bounded by validation, either by the view range or by the documentBytes
    // budget.
    packed.assign(size_t(count * size), 0);
    if (accessor.bufferView >= 0) {
        const uint8_t* source = gltfBufferViewData(document, accessor.bufferView).data() + accessor.byteOffset;
        const uint64_t sourceStride = elementStride(document, accessor);
        for (uint64_t i = 0; i < count; ++i) {
            // Repacks strided elements at elementSize so the tightly packed sparse values can be
            // copied over at the same size.
            std::memcpy(packed.data() + i * size, source + i * sourceStride, size_t(size));
        }
    }
    const GltfAccessorSparse& s = accessor.sparse;
    if (accessor.hasSparse) {
        const uint8_t* indices = gltfBufferViewData(document, s.indicesBufferView).data() + s.indicesByteOffset;
        const uint8_t* values = gltfBufferViewData(document, s.valuesBufferView).data() + s.valuesByteOffset;
        const uint32_t indexSize = componentSize(s.indicesComponentType);
        for (uint64_t k = 0; k < s.count; ++k) {
            const uint32_t target = gltfComponentUint(indices + k * indexSize, s.indicesComponentType);
            if (target < count) { // a sparse entry outside the accessor changes nothing
                std::memcpy(packed.data() + uint64_t(target) * size, values + k * size, size_t(size));
            }
        }
    }
    // From here reads step through packed at elementSize spacing.
    base = packed.data();
    stride = size;
    return true;
}

} // namespace vendrel::core
