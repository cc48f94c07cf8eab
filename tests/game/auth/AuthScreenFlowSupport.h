#pragma once

// A login flow for the screen tests: the real controller over a client that records what was sent and
// a remembered-login store in memory, plus helpers that place the pointer in a panel's design units.

#include "game/auth/AuthFlowController.h"
#include "game/auth/AuthSharedFrame.h"
#include "tests/game/auth/AuthScreenTestSupport.h"

#include <string>
#include <vector>

namespace vendrel::test {

class RecordingAuthClient final : public quoravel::auth::IAuthNetworkClient {
public:
    void connectToAuthServer() override { ++connectCalls; }
    void poll() override {}
    bool isConnected() const override { return true; }
    void sendRegisterRequest(const std::string& username, const std::string& password,
                             const std::string& email) override
    {
        registerRequests.push_back(username + "|" + password + "|" + email);
    }
    void sendLoginRequest(const std::string& username, const std::string& password) override
    {
        loginRequests.push_back(username + "|" + password);
    }
    void sendServerListRequest() override { ++serverListRequests; }

    int connectCalls = 0;
    int serverListRequests = 0;
    std::vector<std::string> loginRequests;
    std::vector<std::string> registerRequests;
};

class MemoryLoginStore final : public quoravel::auth::IRememberedLoginStore {
public:
    std::string loadRememberedUsername() override { return remembered; }
    void saveRememberedUsername(const std::string& username) override { remembered = username; }
    void clearRememberedUsername() override { remembered.clear(); }
    std::string remembered;
};

class AuthScreenFixture : public AuthLayersFixture {
protected:
    static constexpr uint32_t kW = 1280;
    static constexpr uint32_t kH = 720;

    AuthScreenFixture() { controller.initialize(); }

    // The panel the scenery lays out for a panel height, from a throwaway set of layers.
    static systems::hud::auth::AuthPanelFrame panelFor(float panelHeight)
    {
        systems::UITextSystem a, b, c;
        systems::hud::auth::AuthLogoVfxLayer vfx;
        return systems::hud::auth::drawAuthSharedFrame(a, b, c, vfx, panelHeight, 0.0f, kW, kH);
    }

    // The pointer at design coordinates of the panel.
    static platform::InputState pointerAt(const systems::hud::auth::AuthPanelFrame& p, float dx, float dy)
    {
        platform::InputState input;
        input.mouseX = p.x + dx * p.scale;
        input.mouseY = p.y + dy * p.scale;
        return input;
    }

    quoravel::auth::AuthFlowState state;
    RecordingAuthClient client;
    MemoryLoginStore store;
    quoravel::auth::AuthFlowController controller{state, client, store};
};

} // namespace vendrel::test
