/*
 * Spawns gatherable rock meshes scattered around the player after a mining action and announces
 * them with a floating text. appendRockLump appends one UV sphere to a mesh. finishMineStone makes
 * two or three rocks, each merging two to four lumps, and uploads each rock's mesh with one
 * textured material shared by all rocks of the call. It pushes each rock entity onto
 * stoneEntities, where classifyGatherTarget later finds it as a Stone.
 */
#include "game/combat/MinedStone.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectRandom.h"
#include "game/combat/GatherResolution.h"
#include "game/i18n/I18n.h"
#include "game/render/GameContext.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace vendrel::systems {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kRows = 7;    // polar rings, pole to pole
constexpr int kColumns = 9; // the last repeats the first for the texture seam
constexpr core::Vec3 kTints[3] = {{1.0f, 1.0f, 1.0f}, {0.92f, 0.94f, 0.92f}, {1.0f, 0.97f, 0.94f}};

std::shared_ptr<rhi::Material> rockMaterial(core::AssetManager* assets)
{
    auto material = std::make_shared<rhi::Material>();
    // With a null asset manager, null is passed for every texture slot.
    auto texture = [&](const char* path) { return assets ? assets->getTexture(path) : nullptr; };
    material->setTexture("diffuse", texture(kMinedStoneDiffusePath));
    material->setTexture("normal", texture(kMinedStoneNormalPath));
    material->setTexture("roughness", texture(kMinedStoneRoughnessPath));
    return material;
}

} // namespace

void appendRockLump(core::MeshData& mesh, float radius, float offsetX, float offsetZ, const core::Vec3& tint)
{
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size);
    for (int i = 0; i < kRows; ++i) {
        // Rows step phi by pi / 6 from 0 to pi and columns step theta by pi / 4 from 0 to 2 pi,
        // giving 7 x 9 = 63 vertices per lump.
        const float phi = static_cast<float>(i) * kPi / 6.0f;
        for (int k = 0; k < kColumns; ++k) {
            const float theta = static_cast<float>(k) * kPi / 4.0f;
            const core::Vec3 normal{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            core::Vertex vertex;
            // The centre sits radius / 2 above the offset point, so a lump of radius 0.4 spans y =
            // -0.2 to 0.6 and sinks partly into the ground.
            vertex.position = normal * radius + core::Vec3{offsetX, radius / 2.0f, offsetZ};
            vertex.normal = normal;
            vertex.uv = {static_cast<float>(k) / 8.0f, -static_cast<float>(i) / 6.0f};
            vertex.color = tint;
            vertex.tangent = {1.0f, 0.0f, 0.0f};
            mesh.vertices.push_back(vertex);
        }
    }
    for (int i = 0; i < kRows - 1; ++i) {
        for (int k = 0; k < kColumns - 1; ++k) {
            const uint32_t a = first + static_cast<uint32_t>(kColumns * i + k);
            // Each quad joins vertex a, its neighbour a + 1, and the two vertices one row of 9
            // later, a + 10 and a + 9; 6 x 8 quads give 96 triangles.
            for (const uint32_t index : {a, a + 1, a + 10, a, a + 10, a + 9}) {
                mesh.indices.push_back(index);
            }
        }
    }
}

void finishMineStone(ecs::Registry& registry, quoravel::GameplayState& state, quoravel::GameContext& context,
                     const core::Vec3& /*origin*/)
{
    // Without a player transform, no rock spawns and no text appears.
    if (!registry.hasComponent<ecs::Transform>(state.playerEntity)) {
        return;
    }
    const core::Vec3 player = registry.getComponent<ecs::Transform>(state.playerEntity).position;
    const std::shared_ptr<rhi::Material> material = rockMaterial(context.assets);

    const int rocks = 2 + std::rand() % 2;
    for (int s = 0; s < rocks; ++s) {
        const float angle = 2.0f * kPi * randomFraction();
        const float distance = 1.5f + 2.5f * randomFraction();
        const float size = 0.3f + 0.3f * randomPercent();
        const int lumps = 2 + std::rand() % 3;

        core::MeshData mesh;
        float reach = 0.0f;
        for (int j = 0; j < lumps; ++j) {
            const float radius = size * (0.35f + 0.35f * randomPercent());
            const float offsetX = (randomPercent() - 0.5f) * size * 0.8f;
            const float offsetZ = (randomPercent() - 0.5f) * size * 0.8f;
            // Tints cycle with the rock and lump index, so neighbouring lumps differ.
            appendRockLump(mesh, radius, offsetX, offsetZ, kTints[(s + j) % 3]);
            // Reach is the farthest horizontal extent of any lump from the rock's origin: an
            // offset of (0.3, 0.4) with radius 0.2 gives 0.7. A margin of 0.5 is added later for
            // the bounding radius.
            reach = std::max(reach, std::sqrt(offsetX * offsetX + offsetZ * offsetZ) + radius);
        }

        const uint32_t rock = registry.createEntity();
        // A failed entity stops any further rocks; the mesh just built for it is discarded and the
        // text still appears.
        if (rock == 0) {
            break; // the registry has logged why
        }
        ecs::Transform transform;
        // Rocks land at the player's height, on a circle of radius distance around the player.
        transform.position = {player.x + std::cos(angle) * distance, player.y, player.z + std::sin(angle) * distance};
        registry.addComponent(rock, transform);
        ecs::MeshRenderer renderer = quoravel::detail::uploadMeshRenderer(context.device, mesh);
        renderer.material = material;
        renderer.boundingRadius = reach + 0.5f;
        registry.addComponent(rock, std::move(renderer));
        state.stoneEntities.push_back(rock);
    }

    quoravel::FloatingText text;
    text.position = player + core::Vec3{0.0f, 2.5f, 0.0f};
    text.text = quoravel::i18n::get(quoravel::i18n::StringKey{46});
    text.life = 3.0f;
    text.color = quoravel::kGatherTextColor;
    text.size = 24.0f;
    text.riseSpeed = 1.0f;
    text.maxRise = 1000.0f;
    state.floatingTexts.push_back(std::move(text));
}

} // namespace vendrel::systems
