/*
 * Builds the town's ground entities from config::g_activeTownTheme. spawnWater makes the base
 * plane, which is either a vertex-coloured plane from the ground-cover recipe or a flat grid with
 * holes at the paving cells. It then always calls spawnTownPavedGround, which fills those cells
 * with a mesh cut on the same grid lines. rebuildGroundMesh later swaps the renderer of a live
 * groundEntity for a radial disc. Spawned entities are appended to state.townEntities.
 */
#include "game/world/TownGround.h"

#include "engine/core/AssetManager.h"
#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/world/GroundCoverColorField.h"
#include "game/world/TownGroundGrid.h"
#include "game/world/TownThemes.h"
#include "game/world/VertexColoredGroundPlane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vendrel::quoravel {

namespace {

using core::LogLevel;
using core::Logger;

// The inner, finely meshed square of a recipe ground reaches this far past the town's map rectangle.
constexpr float kRecipeGroundMargin = 24.0f;

// Ring 0 collapses onto the centre and the last ring traces the rectangle's edge; each ring has
// kRadialSteps + 1 vertices, the last repeating the first direction, so 49 × 257 = 12593 vertices.
constexpr int kRadialRings = 49;
constexpr int kRadialSteps = 256;

ecs::Transform groundTransform()
{
    ecs::Transform transform;
    transform.position = {0.0f, kGroundPlaneY, 0.0f};
    return transform;
}

// Replaces the entity's renderer, or gives it one.
void putMeshRenderer(ecs::Registry& registry, ecs::Entity entity, ecs::MeshRenderer renderer)
{
    if (registry.hasComponent<ecs::MeshRenderer>(entity)) {
        registry.getComponent<ecs::MeshRenderer>(entity) = std::move(renderer);
    } else {
        registry.addComponent(entity, std::move(renderer));
    }
}

// The ground material, or the default one before any town has set it.
std::shared_ptr<rhi::Material> groundMaterialOf(const GameContext& context)
{
    return context.groundMaterial ? context.groundMaterial : context.defaultMaterial;
}

// 1 / tile size when the paving has its normal and ARM images and a positive tile size; else the
// ground's own scale.
float pavingUvPerMetre(const TownTheme& theme)
{
    // Example: a 4 m tile gives 0.25 UV per metre; a zero tile size, or a missing normal or ARM
    // path, gives 0.125, one repeat per 8 m.
    const bool tiled = theme.pavedGround.normalPath != nullptr && theme.pavedGround.armPath != nullptr &&
                       theme.pavingTileSize > 0.0f;
    return tiled ? 1.0f / theme.pavingTileSize : kFlatGroundUvPerMetre;
}

} // namespace

void spawnWater(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr) {
        return;
    }
    ecs::Registry& registry = *context.registry;
    const TownTheme& theme = config::g_activeTownTheme;

    core::MeshData mesh;
    // Example: half extents 100 × 140 give an inner square of half size 140 + 24 = 164 m inside
    // the 250 m plane.
    if (theme.groundCoverRecipe != nullptr) {
        const groundcover::GroundCoverColorField field(*theme.groundCoverRecipe);
        groundcover::buildVertexColoredGroundPlane(field, kGroundGridHalfSize,
                                                   std::max(theme.halfExtentX, theme.halfExtentZ) + kRecipeGroundMargin,
                                                   mesh);
    } else {
        // Without a recipe the ground leaves out every cell inside a paving rectangle; the paved
        // mesh is cut from the same rectangles, so its cells fill exactly those holes.
        const std::vector<GroundPavingRectangle> rectangles = townGroundPavingRectangles(theme);
        const FlatGroundGridSpec spec = townGroundPlaneGridSpec(rectangles, kFlatGroundUvPerMetre);
        buildFlatGroundGridMesh(mesh, spec, rectangles, FlatGridCells::OutsideRectangles);
    }
    Logger::log(LogLevel::Info, "spawnWater: building water mesh, vertexCount=" + std::to_string(mesh.vertices.size) +
                                    " indexCount=" + std::to_string(mesh.indices.size));

    // On a failed creation (entity 0), waterEntity and townEntities stay untouched, yet the status
    // line still logs and the paved ground is still spawned.
    const ecs::Entity entity = registry.createEntity();
    if (entity != 0) {
        registry.addComponent(entity, groundTransform());
        ecs::MeshRenderer renderer = detail::uploadMeshRenderer(context.device, mesh);
        renderer.material = groundMaterialOf(context);
        renderer.isWater = false;
        renderer.boundingRadius = kGroundPlaneBoundingRadius;
        // Flag 1 for the flat textured grid, 0 for the recipe's vertex-coloured plane;
        // rebuildGroundMesh's disc also takes 1.
        renderer.shaderFlag = theme.groundCoverRecipe == nullptr ? 1 : 0;
        registry.addComponent(entity, std::move(renderer));
        state.townEntities.push_back(entity);
        state.waterEntity = entity;
    }
    const bool alive = registry.isAlive(entity);
    const bool hasRenderer = alive && registry.hasComponent<ecs::MeshRenderer>(entity);
    Logger::log(LogLevel::Info, "spawnWater: created waterEntity=" + std::to_string(entity) +
                                    " isValid=" + (alive ? "yes" : "no") +
                                    " hasMeshRenderer=" + (hasRenderer ? "yes" : "no"));

    // Runs for recipe themes too, since the paving rectangles depend only on the theme's district
    // flag, paving images and tile size.
    spawnTownPavedGround(context, state);
}

void spawnTownPavedGround(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr) {
        return;
    }
    const TownTheme& theme = config::g_activeTownTheme;
    const std::vector<GroundPavingRectangle> rectangles = townGroundPavingRectangles(theme);
    // Only the UV density differs from the ground's spec; the grid lines come from the rectangles
    // alone, which keeps both meshes on shared edges.
    const FlatGroundGridSpec spec = townGroundPlaneGridSpec(rectangles, pavingUvPerMetre(theme));
    core::MeshData mesh;
    buildFlatGroundGridMesh(mesh, spec, rectangles, FlatGridCells::InsideRectangles);
    if (mesh.indices.empty()) {
        return; // a town without paving
    }

    ecs::Registry& registry = *context.registry;
    const ecs::Entity entity = registry.createEntity();
    if (entity == 0) {
        return; // createEntity has said why
    }
    registry.addComponent(entity, groundTransform());
    ecs::MeshRenderer renderer = detail::uploadMeshRenderer(context.device, mesh);
    renderer.material = makeTownPavedGroundMaterial(context, theme.pavedGround);
    renderer.shaderFlag = 0;
    // For the citadel layout the square's corner (-81, -81) is farthest, giving a radius of about
    // 114.55 m.
    renderer.boundingRadius = pavingBoundingRadius(rectangles);
    registry.addComponent(entity, std::move(renderer));
    state.townEntities.push_back(entity);
}

void buildRadialGroundMesh(core::MeshData& mesh, float halfExtentX, float halfExtentZ)
{
    constexpr float kTwoPi = 6.28318530718f;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    mesh.vertices.clear();
    mesh.indices.clear();
    mesh.vertices.reserve(uint64_t{kRadialRings} * (kRadialSteps + 1));
    // Each vertex lies along (cos θ, sin θ) at fraction j / 48 of min(hx / |cos|, hz / |sin|).
    // Example: hx = 100, hz = 50, θ = 45° give rx ≈ 141.4 and rz ≈ 70.7, so the outer vertex is
    // (50, 50), on the Z edge.
    for (int j = 0; j < kRadialRings; ++j) {
        for (int k = 0; k <= kRadialSteps; ++k) {
            const float theta = kTwoPi * static_cast<float>(k) / static_cast<float>(kRadialSteps);
            const float c = k == 0 ? 1.0f : std::cos(theta);
            const float s = k == 0 ? 0.0f : std::sin(theta);
            // An axis the ray runs parallel to gets infinity, so the min takes the other axis'
            // distance instead of dividing by zero.
            const float rx = std::fabs(c) > 1e-6f ? halfExtentX / std::fabs(c) : kInfinity;
            const float rz = std::fabs(s) > 1e-6f ? halfExtentZ / std::fabs(s) : kInfinity;
            const float rho = (static_cast<float>(j) / static_cast<float>(kRadialRings - 1)) * std::min(rx, rz);
            core::Vertex vertex;
            vertex.position = {c * rho, kGroundPlaneY, s * rho};
            vertex.normal = {0.0f, 1.0f, 0.0f};
            // UVs follow world X and Z at one repeat per 8 m, with V running opposite to +Z.
            vertex.uv = {c * rho * kFlatGroundUvPerMetre, -s * rho * kFlatGroundUvPerMetre};
            vertex.color = {1.0f, 1.0f, 1.0f};
            vertex.tangent = {1.0f, 0.0f, 0.0f};
            mesh.vertices.push_back(vertex);
        }
    }
    constexpr uint32_t kRing = kRadialSteps + 1;
    mesh.indices.reserve(uint64_t{kRadialRings - 1} * kRadialSteps * 6);
    // Each step joins ring j - 1 to ring j with two triangles, and k + 1 reaches the repeated last
    // vertex, so no wrap is needed. Next to ring 0 the first triangle has zero area. Total 48 ×
    // 256 × 6 = 73728 indices.
    for (uint32_t j = 1; j < kRadialRings; ++j) {
        for (uint32_t k = 0; k < kRadialSteps; ++k) {
            const uint32_t i = j * kRing + k;
            for (uint32_t index : {i - kRing, i - kRing + 1, i + 1, i - kRing, i + 1, i}) {
                mesh.indices.push_back(index);
            }
        }
    }
}

void rebuildGroundMesh(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr || state.groundEntity == 0 || !context.registry->isAlive(state.groundEntity)) {
        return;
    }
    const TownTheme& theme = config::g_activeTownTheme;
    core::MeshData mesh;
    buildRadialGroundMesh(mesh, theme.halfExtentX, theme.halfExtentZ);
    ecs::MeshRenderer renderer = detail::uploadMeshRenderer(context.device, mesh);
    renderer.material = groundMaterialOf(context);
    renderer.shaderFlag = 1;
    // Half diagonal of the map rectangle; e.g. half extents 30 and 40 give 50.
    renderer.boundingRadius = std::sqrt(theme.halfExtentX * theme.halfExtentX + theme.halfExtentZ * theme.halfExtentZ);
    if (context.registry->isAlive(state.groundEntity)) {
        putMeshRenderer(*context.registry, state.groundEntity, std::move(renderer));
    }
}

std::shared_ptr<rhi::Material> makeTownPavedGroundMaterial(GameContext& context,
                                                           const TownPavedGroundSurface& surface)
{
    // A missing image is reported by the asset manager alone; the slot takes the fallback texture.
    const auto load = [&](const char* path, bool armImage, const std::shared_ptr<rhi::Texture>& fallback) {
        std::shared_ptr<rhi::Texture> texture;
        // A null or empty path skips the lookup, and the slot takes its fallback.
        if (context.assets != nullptr && path != nullptr && path[0] != '\0') {
            texture = armImage ? context.assets->getGltfMetallicRoughnessTexture(path)
                               : context.assets->getTexture(path);
        }
        return texture ? texture : fallback;
    };
    auto material = std::make_shared<rhi::Material>();
    // The fallbacks are white for diffuse, a flat normal for the normal map and the context's
    // default roughness for the ARM slot.
    material->setTexture("diffuse", load(surface.diffusePath, false, context.whiteTexture));
    material->setTexture("normal", load(surface.normalPath, false, context.flatNormalTexture));
    // The ARM image keeps roughness in green and metalness in blue; read raw, its occlusion (red)
    // would be taken for metalness.
    material->setTexture("roughness", load(surface.armPath, true, context.defaultRoughnessTexture));
    material->setTexture("detailNormal", context.detailNormalTexture);
    return material;
}

} // namespace vendrel::quoravel
