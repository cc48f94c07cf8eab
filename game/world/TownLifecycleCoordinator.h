#pragma once

// The town lifecycle the game object owns: the deferred-asset state of every town, the gate that
// decides when the login town may be entered, and the spawn that builds a town's whole scene.
// spawnTown is defined in the quoravel_town_lifecycle library (it sits above every town's spawner);
// the gate lives in quoravel_world.

#include "game/world/TownAssetDownloads.h"
#include "game/world/TownId.h"
#include "game/world/TownTheme.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vendrel::renderer {
class ForwardRenderer;
}

namespace vendrel::quoravel {

struct GameContext;
struct GameplayState;
class GameRenderResources;

class TownLifecycleCoordinator {
public:
    TownLifecycleCoordinator() = default;
    // Downloads over another manifest file and downloader (tests and tools).
    TownLifecycleCoordinator(std::string manifestPath, DeferredAssetDownloader downloader)
        : downloads(std::move(manifestPath), std::move(downloader))
    {
    }

    // Asked every frame while the login connects. The first call requests the town's deferred
    // directories. Returns the town once all its directories with manifest lines are Done (at once
    // for a town without deferred directories), BlueDragonContinent as soon as one of them has
    // failed, and nothing while any is still outstanding.
    std::optional<shared::TownId> loginTownOnceAssetsSettled(shared::TownId town);

    // Builds the whole scene of the town `theme` describes, in this order: the theme becomes
    // config::g_activeTownTheme; with a renderer, its colour grade, theme flag and sky texture (the
    // theme's sky image, or a 1x1 (135, 206, 235) texture when it has none or it fails to load);
    // the ground material; the ground plane and paving; the player; sun, camera and fill light;
    // the sky dome; the campfire; the rock mountain; the content spawners the theme names; the
    // ground cover; boss, warrior and peasant girl; the map boundary. `cameraEntity` and `skyEntity`
    // receive the new camera and sky dome. `renderer` may be null (the render steps are skipped).
    // The previous town must already be torn down (TownTeardown): nothing is destroyed here, and a
    // missing model or texture only leaves its entity without geometry. Game thread only.
    static void spawnTown(GameContext& context, GameplayState& state, GameRenderResources& resources,
                          renderer::ForwardRenderer* renderer, uint32_t& cameraEntity, uint32_t& skyEntity,
                          const TownTheme& theme);

    TownAssetDownloads downloads;
    bool loginRequestIssued = false;
};

} // namespace vendrel::quoravel
