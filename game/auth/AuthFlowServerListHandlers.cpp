// The server list reply and the player's choice of a game server.
#include "game/auth/AuthFlowController.h"

#include "game/i18n/I18n.h"

#include <algorithm>

namespace vendrel::quoravel::auth {

namespace {
constexpr i18n::StringKey kSelectServerText{230};
} // namespace

void AuthFlowController::handleServerListResponse(const std::vector<AuthServerListing>& servers) {
    state.servers = servers;
    // A choice, once made, survives later lists even when they no longer hold it.
    if (state.selectedServerId != 0 || servers.empty()) return;
    auto online = std::find_if(servers.begin(), servers.end(),
                               [](const AuthServerListing& server) { return server.online; });
    state.selectedServerId = online != servers.end() ? online->id : servers.front().id;
}

void AuthFlowController::selectServer(uint32_t id) {
    state.selectedServerId = id;
}

void AuthFlowController::confirmServerSelection() {
    clearMessages();
    if (state.selectedServerId == 0) {
        state.statusMessage = i18n::get(kSelectServerText);
        return;
    }
    state.screen = AuthScreen::Connecting;
    state.connectingSeconds = 0.0f;
}

uint32_t AuthFlowController::connectingToServerId() const {
    return state.selectedServerId;
}

} // namespace vendrel::quoravel::auth
