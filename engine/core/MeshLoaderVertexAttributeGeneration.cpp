/*
 * Fills in vertex normals and tangents that a loaded mesh lacks. A vector counts as missing when
 * its length is under 0.5. Both generators return at once when no vertex lacks the attribute.
 * Otherwise they walk the index triples and give each missing vertex the unit face normal or
 * uv-derived tangent of the first usable triangle containing it; the fill makes the vertex
 * non-missing, so later triangles leave it alone. Vertices still missing at the end get a fixed
 * axis.
 */
#include "engine/core/MeshLoader.h"

#include <cmath>

namespace vendrel::core {

namespace {

// A squared length under 0.25 means a length under 0.5: a zero vector is missing, and a unit
// vector is not.
bool missing(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z < 0.25f; }

// Calls fn(a, b, c) for every complete index triple whose vertices exist.
template <typename Fn>
void forEachTriangle(MeshData& mesh, Fn fn)
{
    const uint64_t vertexCount = mesh.vertices.size;
    for (uint64_t i = 2; i < mesh.indices.size; i += 3) {
        const uint32_t a = mesh.indices[i - 2], b = mesh.indices[i - 1], c = mesh.indices[i];
        if (a < vertexCount && b < vertexCount && c < vertexCount) {
            fn(mesh.vertices[a], mesh.vertices[b], mesh.vertices[c]);
        }
    }
}

// True when some vertex lacks the attribute: a file that supplies it everywhere skips the triangle walk.
bool anyMissing(const MeshData& mesh, Vec3 Vertex::*attribute)
{
    for (const Vertex& v : mesh.vertices) {
        if (missing(v.*attribute)) {
            return true;
        }
    }
    return false;
}

Vec3 normalizedAbove(Vec3 v)
{
    const float length = v.length();
    return length > 1e-5f ? v * (1.0f / length) : v;
}

} // namespace

void MeshLoader::generateMissingVertexNormals(MeshData& mesh)
{
    if (!anyMissing(mesh, &Vertex::normal)) {
        return;
    }
    forEachTriangle(mesh, [](Vertex& a, Vertex& b, Vertex& c) {
        const bool ma = missing(a.normal), mb = missing(b.normal), mc = missing(c.normal);
        if (!ma && !mb && !mc) {
            return;
        }
        const Vec3 n = cross(b.position - a.position, c.position - a.position);
        // A squared length of 1e-10 is a length of 1e-5, so normalizedAbove always yields a unit
        // vector here.
        if (dot(n, n) < 1e-10f) {
            return; // degenerate
        }
        const Vec3 unit = normalizedAbove(n);
        if (ma) a.normal = unit;
        if (mb) b.normal = unit;
        if (mc) c.normal = unit;
    });
    for (Vertex& v : mesh.vertices) {
        if (missing(v.normal)) {
            v.normal = {0.0f, 1.0f, 0.0f};
        }
    }
}

void MeshLoader::generateMissingVertexTangents(MeshData& mesh)
{
    if (!anyMissing(mesh, &Vertex::tangent)) {
        return;
    }
    forEachTriangle(mesh, [](Vertex& a, Vertex& b, Vertex& c) {
        const bool ma = missing(a.tangent), mb = missing(b.tangent), mc = missing(c.tangent);
        if (!ma && !mb && !mc) {
            return;
        }
        const Vec3 e1 = b.position - a.position;
        const Vec3 e2 = c.position - a.position;
        const float du1 = b.uv.x - a.uv.x, dv1 = b.uv.y - a.uv.y;
        const float du2 = c.uv.x - a.uv.x, dv2 = c.uv.y - a.uv.y;
        const float det = du1 * dv2 - du2 * dv1;
        // A near-zero determinant means the three texture coordinates are collinear, and the
        // triangle gives no tangent.
        if (std::fabs(det) < 1e-4f) {
            return; // degenerate texture mapping
        }
        // Solves the edges against the uv deltas. For example, e1=(1,0,0) and e2=(0,1,0) with uvs
        // (0,0), (1,0) and (0,1) give det=1 and t=(1,0,0).
        const Vec3 t = (e1 * dv2 - e2 * dv1) * (1.0f / det);
        if (dot(t, t) < 1e-10f) {
            return;
        }
        const Vec3 unit = normalizedAbove(t);
        if (ma) a.tangent = unit;
        if (mb) b.tangent = unit;
        if (mc) c.tangent = unit;
    });
    for (Vertex& v : mesh.vertices) {
        if (missing(v.tangent)) {
            v.tangent = {1.0f, 0.0f, 0.0f};
        }
    }
}

} // namespace vendrel::core
