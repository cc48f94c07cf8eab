#pragma once

// The town lifecycle the game object owns: the deferred-asset state of every town and the gate that
// decides when the login town may be entered.

#include "game/world/TownAssetDownloads.h"
#include "game/world/TownId.h"

#include <optional>
#include <string>
#include <utility>

namespace vendrel::quoravel {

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

    TownAssetDownloads downloads;
    bool loginRequestIssued = false;
};

} // namespace vendrel::quoravel
