/*
 * Computes node transforms. A node's local matrix is either its stored matrix or one built from
 * its translation, rotation and scale. World matrices multiply parent before child along the
 * parent indices. gltfNodeWorldTransforms fills every node in one pass and remembers finished
 * nodes, while gltfNodeWorldTransform walks one node's chain on its own.
 */
#include "engine/core/GltfDocument.h"

// Node transforms: local TRS or matrix, and world transforms along the parent chains.

namespace vendrel::core {

Mat4 gltfNodeLocalTransform(const GltfNode& node)
{
    if (node.hasMatrix) {
        return node.matrix;
    }
    // The standard quaternion-to-rotation formula is applied as stored, with no normalisation, so
    // it gives a pure rotation only for a unit quaternion.
    const float x = node.rotation.x, y = node.rotation.y, z = node.rotation.z, w = node.rotation.w;
    Mat4 r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y + z * w);
    r.m[2] = 2 * (x * z - y * w);
    r.m[4] = 2 * (x * y - z * w);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z + x * w);
    r.m[8] = 2 * (x * z + y * w);
    r.m[9] = 2 * (y * z - x * w);
    r.m[10] = 1 - 2 * (x * x + y * y);
    // The product T·R·S applies scale first, then rotation, then translation.
    return Mat4::translate(node.translation) * r * Mat4::scale(node.scale);
}

std::vector<Mat4> gltfNodeWorldTransforms(const GltfDocument& document)
{
    const size_t count = document.nodes.size();
    std::vector<Mat4> world(count);
    std::vector<uint8_t> done(count, 0);
    std::vector<size_t> chain;
    for (size_t start = 0; start < count; ++start) {
        // Climb to the nearest node already done (or a root), then fill back down: each node once.
        chain.clear();
        int32_t n = int32_t(start);
        while (n >= 0 && !done[size_t(n)]) {
            chain.push_back(size_t(n));
            n = document.nodes[size_t(n)].parent;
        }
        // If the climb reached a root, the chain starts from a default Mat4. Otherwise it starts
        // from the stored world matrix of the first finished ancestor.
        Mat4 parentWorld = n >= 0 ? world[size_t(n)] : Mat4{};
        // The chain is filled from its topmost node downward, so each parent's world matrix exists
        // before its child's is computed.
        for (size_t k = chain.size(); k-- > 0;) {
            const size_t node = chain[k];
            world[node] = parentWorld * gltfNodeLocalTransform(document.nodes[node]);
            done[node] = 1;
            parentWorld = world[node];
        }
    }
    return world;
}

Mat4 gltfNodeWorldTransform(const GltfDocument& document, int32_t node)
{
    Mat4 world;
    if (node < 0 || size_t(node) >= document.nodes.size()) {
        return world;
    }
    world = gltfNodeLocalTransform(document.nodes[size_t(node)]);
    // Parent chains are acyclic: parsing rejects cycles.
    for (int32_t p = document.nodes[size_t(node)].parent; p >= 0; p = document.nodes[size_t(p)].parent) {
        // Each parent multiplies on the left, giving the same order as parentWorld * local in
        // gltfNodeWorldTransforms.
        world = gltfNodeLocalTransform(document.nodes[size_t(p)]) * world;
    }
    return world;
}

} // namespace vendrel::core
