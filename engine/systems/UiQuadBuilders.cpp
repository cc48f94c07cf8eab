/*
 * Builds the four vertices of each UI quad for rectangles, circles, round-capped lines and
 * sprites, appending them to the caller's list through emplaceUiVertex with pixel positions and
 * the screen size. Shapes carry local corner coordinates from kCornerX and kCornerY and put width,
 * height and a radius code in the tangent. Sprites carry texture coordinates instead and put an
 * alpha-source marker in tangent.z. Every public builder appends nothing when the screen width or
 * height is 0.
 */
#include "engine/systems/UiQuadBuilders.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems {

using core::Vec2;
using core::Vec3;
using core::Vertex;
using detail::emplaceUiVertex;

namespace {

// The shape corners' local coordinates, in corner order.
constexpr float kCornerX[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kCornerY[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// An axis-aligned shape quad whose normal.xy walks the unit square.
void appendShapeQuad(std::vector<Vertex>& vertices, float x, float y, float w, float h, const Vec3& colour,
                     uint32_t screenWidth, uint32_t screenHeight, float alpha, const Vec3& tangent, float joint0)
{
    const float sw = static_cast<float>(screenWidth);
    const float sh = static_cast<float>(screenHeight);
    // Positions follow the same corner order as kCornerX and kCornerY, so each vertex gets its
    // matching local coordinate.
    const float px[4] = {x, x + w, x + w, x};
    const float py[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        // The UV slot always gets kUiWhiteTexelUv. joint0 carries the border width for rectangles
        // and 0 for circles.
        emplaceUiVertex(vertices, px[i], py[i], sw, sh, alpha, colour, kCornerX[i], kCornerY[i], kUiWhiteTexelUv,
                        tangent, joint0);
    }
}

void appendSpriteCorners(std::vector<Vertex>& vertices, float x, float y, float w, float h, const Vec2 (&uvs)[4],
                         const Vec3& colour, uint32_t screenWidth, uint32_t screenHeight, float alpha, float marker)
{
    const float sw = static_cast<float>(screenWidth);
    const float sh = static_cast<float>(screenHeight);
    const float px[4] = {x, x + w, x + w, x};
    const float py[4] = {y, y, y + h, y + h};
    // Like shapes, sprites put their pixel size in tangent.xy, but tangent.z holds the
    // alpha-source marker instead of a radius code.
    const Vec3 tangent{w, h, marker};
    for (int i = 0; i < 4; ++i) {
        emplaceUiVertex(vertices, px[i], py[i], sw, sh, alpha, colour, uvs[i].x, uvs[i].y, kUiWhiteTexelUv, tangent,
                        0.0f);
    }
}

} // namespace

void appendUiRectQuad(std::vector<Vertex>& vertices, float x, float y, float w, float h, const Vec3& colour,
                      uint32_t screenWidth, uint32_t screenHeight, float alpha, bool keepRadius, float radius,
                      float border)
{
    if (screenWidth == 0 || screenHeight == 0) {
        return;
    }
    // keepRadius passes the radius through unchanged. Otherwise it is raised to at least
    // kUiMinRectRadius and then negated: radius 6 with a smaller minimum becomes -6.
    const float code = keepRadius ? radius : -std::max(radius, kUiMinRectRadius);
    appendShapeQuad(vertices, x, y, w, h, colour, screenWidth, screenHeight, alpha, {w, h, code}, border);
}

void appendUiCircleQuad(std::vector<Vertex>& vertices, float cx, float cy, float r, const Vec3& colour,
                        uint32_t screenWidth, uint32_t screenHeight, float alpha)
{
    if (screenWidth == 0 || screenHeight == 0) {
        return;
    }
    // A circle is a square of side 2r with corner radius r: r = 5 centred at (20, 20) covers 15 to
    // 25 on both axes, with tangent (10, 10, -5).
    const float side = 2.0f * r;
    appendShapeQuad(vertices, cx - r, cy - r, side, side, colour, screenWidth, screenHeight, alpha, {side, side, -r},
                    0.0f);
}

void appendUiRoundCappedLineQuad(std::vector<Vertex>& vertices, float x0, float y0, float x1, float y1,
                                 float thickness, const Vec3& colour, uint32_t screenWidth, uint32_t screenHeight,
                                 float alpha)
{
    if (screenWidth == 0 || screenHeight == 0) {
        return;
    }
    const float length = std::hypot(x1 - x0, y1 - y0);
    // Written as negations so a NaN length or thickness is refused too.
    if (!(length > 0.0f) || !(thickness > 0.0f)) {
        return;
    }
    // Worked example: a line from (0, 0) to (10, 0) at thickness 2 gives half 1, dx 1, dy 0, qx 0
    // and qy -1. The corners are then (-1, -1), (11, -1), (11, 1) and (-1, 1), and the tangent is
    // (12, 2, -1).
    const float half = thickness * 0.5f;
    // Both ends are pushed out by half the thickness along the line so the rounded caps fit inside
    // the quad.
    const float dx = (x1 - x0) / length * half; // along the line
    const float dy = (y1 - y0) / length * half;
    const float qx = dy; // across the line
    const float qy = -dx;
    const float px[4] = {x0 - dx + qx, x1 + dx + qx, x1 + dx - qx, x0 - dx - qx};
    const float py[4] = {y0 - dy + qy, y1 + dy + qy, y1 + dy - qy, y0 - dy - qy};
    const float sw = static_cast<float>(screenWidth);
    const float sh = static_cast<float>(screenHeight);
    // A rounded rectangle of length L + t whose corner radius t/2 makes the caps.
    const Vec3 tangent{length + thickness, thickness, -half};
    for (int i = 0; i < 4; ++i) {
        emplaceUiVertex(vertices, px[i], py[i], sw, sh, alpha, colour, kCornerX[i], kCornerY[i], kUiWhiteTexelUv,
                        tangent, 0.0f);
    }
}

void appendUiSpriteQuad(std::vector<Vertex>& vertices, float x, float y, float w, float h, const Vec3& colour,
                        uint32_t screenWidth, uint32_t screenHeight, float alpha, bool flipV,
                        UiSpriteAlphaSource source, const UiSpriteRegion& region)
{
    if (screenWidth == 0 || screenHeight == 0) {
        return;
    }
    // flipV swaps the top and bottom v values, turning the image upside down without moving the
    // corners.
    const float top = flipV ? region.v1 : region.v0;
    const float bottom = flipV ? region.v0 : region.v1;
    const Vec2 uvs[4] = {{region.u0, top}, {region.u1, top}, {region.u1, bottom}, {region.u0, bottom}};
    // Only ImageBrightness gets the alternate marker; every other source uses the default.
    const float marker =
        source == UiSpriteAlphaSource::ImageBrightness ? kUiSpriteMarkerAlphaSource1 : kUiSpriteMarkerDefault;
    appendSpriteCorners(vertices, x, y, w, h, uvs, colour, screenWidth, screenHeight, alpha, marker);
}

void appendUiSpriteQuadWithCornerUvs(std::vector<Vertex>& vertices, float x, float y, float w, float h,
                                     const UiSpriteCornerUvs& uvs, const Vec3& colour, uint32_t screenWidth,
                                     uint32_t screenHeight, float alpha)
{
    if (screenWidth == 0 || screenHeight == 0) {
        return;
    }
    // The named corners are put into the shared corner order: topLeft goes with (x, y) and
    // bottomLeft with (x, y + h).
    const Vec2 corners[4] = {uvs.topLeft, uvs.topRight, uvs.bottomRight, uvs.bottomLeft};
    appendSpriteCorners(vertices, x, y, w, h, corners, colour, screenWidth, screenHeight, alpha,
                        kUiSpriteMarkerDefault);
}

} // namespace vendrel::systems
