#pragma once

// Quad builders of the UI draw layers. Every UI shape (rectangle, circle, round-capped line, sprite,
// glyph) is one quad of four core::Vertex records (top-left, top-right, bottom-right, bottom-left,
// drawn as triangles 0-1-2 and 2-3-0), so a whole layer draws with one pipeline and one draw call.
//
// Encoding read by the renderer's "ui" and "text" shaders:
//   position.xy  normalised device coordinates of the pixel corner (origin top-left, y down)
//   position.z   1 - alpha (the shaders take alpha back as 1 - z; not clamped)
//   color        the caller's colour, the same on all four corners
//   normal.xy    local corner coordinate (0..1) of shapes, or the sprite texture coordinate
//   uv           kUiWhiteTexelUv for shapes and sprites, the atlas coordinate for glyphs
//   tangent      (width, height, code) in pixels: code < 0 is a rounded rectangle of radius -code,
//                -2000 / -4000 a sprite; all zero for a glyph
//   jointIndices[0]  border width in pixels of a framed rectangle (0: filled)
// Builders append without checking any quad limit and never clip. A zero screen width or height
// appends nothing (there is no pixel-to-NDC mapping for it).

#include "engine/core/MeshData.h"

#include <cstdint>
#include <vector>

namespace vendrel::systems {

// Quads one layer can draw; the layer's vertex and index buffers are sized for it.
inline constexpr uint32_t kUiLayerMaxQuads = 2048;

// Centre of the glyph atlas's last texel (column and row 2047), which the bake leaves opaque white:
// shapes sample full coverage there.
inline constexpr core::Vec2 kUiWhiteTexelUv{2047.5f / 2048.0f, 2047.5f / 2048.0f};

// tangent.z markers of sprite quads.
inline constexpr float kUiSpriteMarkerDefault = -2000.0f;
inline constexpr float kUiSpriteMarkerAlphaSource1 = -4000.0f;

// Smallest corner radius a rectangle carries when it does not keep its radius as given, so a
// rectangle's code is always negative.
inline constexpr float kUiMinRectRadius = 1.0f / 1024.0f;

// Where a sprite's coverage comes from, as the renderer's "ui" shader reads the marker: 0 the alpha
// of the sprite image (the layer's "roughness" slot), 1 its brightness (images without alpha). Any
// other value is treated as 0.
enum class UiSpriteAlphaSource : uint8_t {
    ImageAlpha = 0,
    ImageBrightness = 1,
};

// Texture rectangle of a sprite: left, top, right, bottom; (0, 0, 1, 1) is the whole texture.
struct UiSpriteRegion {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// Texture coordinate of each sprite corner.
struct UiSpriteCornerUvs {
    core::Vec2 topLeft;
    core::Vec2 topRight;
    core::Vec2 bottomRight;
    core::Vec2 bottomLeft;
};

// Rectangle at (x, y) of w x h pixels. tangent.z = keepRadius ? radius : -max(radius, 1/1024);
// border > 0 limits coverage to a frame of that width along the edge.
void appendUiRectQuad(std::vector<core::Vertex>& vertices, float x, float y, float w, float h,
                      const core::Vec3& colour, uint32_t screenWidth, uint32_t screenHeight, float alpha,
                      bool keepRadius, float radius, float border);

// Filled disc: the 2r x 2r square around (cx, cy) with corner radius r (no 1/1024 floor).
void appendUiCircleQuad(std::vector<core::Vertex>& vertices, float cx, float cy, float r, const core::Vec3& colour,
                        uint32_t screenWidth, uint32_t screenHeight, float alpha);

// Line from (x0, y0) to (x1, y1), `thickness` wide, with round caps reaching thickness / 2 past both
// ends. Nothing for a zero length or a thickness <= 0.
void appendUiRoundCappedLineQuad(std::vector<core::Vertex>& vertices, float x0, float y0, float x1, float y1,
                                 float thickness, const core::Vec3& colour, uint32_t screenWidth,
                                 uint32_t screenHeight, float alpha);

// Sprite showing `region` of the layer's sprite texture; `flipV` swaps the region's top and bottom
// (images are stored bottom row first).
void appendUiSpriteQuad(std::vector<core::Vertex>& vertices, float x, float y, float w, float h,
                        const core::Vec3& colour, uint32_t screenWidth, uint32_t screenHeight, float alpha,
                        bool flipV, UiSpriteAlphaSource source, const UiSpriteRegion& region);

// Sprite with a texture coordinate per corner (rotated or skewed pictures); always the default marker.
void appendUiSpriteQuadWithCornerUvs(std::vector<core::Vertex>& vertices, float x, float y, float w, float h,
                                     const UiSpriteCornerUvs& uvs, const core::Vec3& colour, uint32_t screenWidth,
                                     uint32_t screenHeight, float alpha);

namespace detail {

// Appends one UI corner at pixel (px, py) with every shared field set; normal, uv, tangent and
// joint 0 as given. Built in place in the list: assembling a Vertex on the stack and copying it in
// costs about twice as much (store-forwarding stalls on the 88-byte copy).
inline void emplaceUiVertex(std::vector<core::Vertex>& vertices, float px, float py, float width, float height,
                            float alpha, const core::Vec3& colour, float nx, float ny, core::Vec2 uv,
                            const core::Vec3& tangent, float joint0)
{
    // Filled field by field: building from a parenthesised aggregate list is C++20 that not every
    // compiler accepts.
    core::Vertex& v = vertices.emplace_back();
    v.position = core::Vec3{px / width * 2.0f - 1.0f, 1.0f - py / height * 2.0f, 1.0f - alpha};
    v.normal = core::Vec3{nx, ny, 0.0f};
    v.uv = uv;
    v.color = colour;
    v.tangent = tangent;
    v.jointIndices[0] = joint0;
}

} // namespace detail

} // namespace vendrel::systems
