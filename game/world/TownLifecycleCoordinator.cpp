/*
 * Gates entry to the login town on its deferred downloads: only the first call issues the request,
 * and every call polls the status.
 */
#include "game/world/TownLifecycleCoordinator.h"

namespace vendrel::quoravel {

std::optional<shared::TownId> TownLifecycleCoordinator::loginTownOnceAssetsSettled(shared::TownId town)
{
    if (!loginRequestIssued) {
        loginRequestIssued = true;
        downloads.request(town);
    }
    switch (downloads.status(town)) {
    case TownDownloadStatus::Failed:
        // A failed download sends the login to BlueDragonContinent instead of the requested town.
        return shared::TownId::BlueDragonContinent;
    case TownDownloadStatus::Downloading:
        return std::nullopt;
    case TownDownloadStatus::Ready:
        break;
    }
    return town;
}

} // namespace vendrel::quoravel
