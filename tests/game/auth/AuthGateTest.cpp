/*
 * Exercises AuthGate on a recording device and a recording window. The fixture builds a scratch
 * working directory with default shaders, symlinked fonts and registered ECS components. Each test
 * then calls begin once or twice and drives update through frame(). It checks the four layer
 * entities, their vertex buffers, the gate's flow state and the device's recorded calls. Tests
 * without a server point the gate at an unusable address, while the server subclass runs a
 * WebSocket test peer on a local port and frames until the client reports itself connected.
 */
#include "game/auth/AuthGate.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/platform/RecordingWindow.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/i18n/I18n.h"
#include "tests/engine/platform/net/TransportTestSupport.h"
#include "tests/engine/platform/net/WebSocketTestPeer.h"
#include "tests/engine/renderer/ScratchShaderDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vendrel::quoravel::auth {
namespace {

using namespace std::chrono_literals;
using systems::UITextSystem;
using test::PeerMessage;
using test::WebSocketTestPeer;

// Environment variable the gate reads for its login server address; tests set it before begin and
// the destructor removes it again.
constexpr const char* kServerUrlVariable = "QUORAVEL_SERVER_URL";

// Pixel x extent of quad q of a layer drawn on a screen `W` wide.
float quadWidth(const std::vector<core::Vertex>& v, size_t q, float W)
{
    // Each quad is four vertices, and vertex 2 sits at the opposite x from vertex 0. Positions
    // span 2 units across the screen, so the difference is halved and scaled by W; x from -0.5 to
    // 0.5 on W = 1000 gives 500 pixels.
    return (v[q * 4 + 2].position.x - v[q * 4].position.x) / 2.0f * W;
}

// A gate in a scratch working directory holding the program's fonts (or only some of them) and stand-in
// shaders, on a recording device.
class AuthGateTest : public ::testing::Test {
protected:
    // The language is fixed so i18n::get returns the strings the gate itself stored. The
    // components are registered before begin creates its layer entities.
    AuthGateTest()
    {
        i18n::setLanguage(i18n::Language::English);
        scratch.writeDefaultShaders();
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::SkinnedMesh>();
        registry.registerComponent<ecs::InstancedVegetationBatch>();
        registry.registerComponent<ecs::Camera>();
        registry.registerComponent<ecs::Light>();
        flatNormal = texture();
        roughness = texture();
    }
    // Clears the server address so one test's setting never reaches the next test.
    ~AuthGateTest() override { unsetenv(kServerUrlVariable); }

    // 1x1 sampled texture used as a placeholder; the fixture keeps two of them as the default
    // normal and roughness slots.
    std::shared_ptr<rhi::Texture> texture()
    {
        return std::shared_ptr<rhi::Texture>(
            device.createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
    }

    // The program's fonts, all or just the logo font.
    void linkFonts(bool uiFont = true)
    {
        // The real fonts come from the directory named by this variable; without it the ASSERT
        // ends only this helper, and the test then fails.
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        ASSERT_NE(assets, nullptr);
        const std::filesystem::path fonts = std::filesystem::path(assets) / "fonts";
        // The relative path resolves inside the scratch working directory, which is where the gate
        // looks for fonts.
        std::filesystem::create_directories("assets/fonts");
        std::filesystem::create_symlink(fonts / "BlackOpsOne-Regular.ttf", "assets/fonts/BlackOpsOne-Regular.ttf");
        if (uiFont) {
            std::filesystem::create_symlink(fonts / "NotoSans-Regular.ttf", "assets/fonts/NotoSans-Regular.ttf");
        }
    }

    static void writePicture(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path.parent_path());
        const uint8_t pixels[4 * 4] = {200, 150, 90, 255, 200, 150, 90, 255, 200, 150, 90, 255, 200, 150, 90, 255};
        // Writes a 2x2 RGBA picture; the row stride of 8 is 2 pixels times 4 bytes.
        ASSERT_NE(stbi_write_png(path.c_str(), 2, 2, 4, pixels, 8), 0) << path;
    }

    // An address the gate refuses: nothing connects.
    void beginWithoutServer()
    {
        // Overwrites any earlier value, so calling this twice begins the gate again with the same
        // unusable address.
        setenv(kServerUrlVariable, "http://example.invalid", 1);
        gate.begin(registry, &device, nullptr, flatNormal, roughness);
    }

    void frame(float dt, const platform::InputState& input = {}, renderer::ForwardRenderer* renderer = nullptr)
    {
        window.input = input;
        // The input is copied into the window first, so the gate and the window agree on the mouse
        // state. The clock advances only after the update, which therefore sees the time at the
        // start of the frame.
        gate.update(dt, input, &window, &device, renderer, registry, time);
        time += dt;
    }

    // Fixed order: UI, logo text, background, background effect. Tests index sort orders and
    // compare before and after by this order.
    std::vector<ecs::Entity> layerEntities() const
    {
        return {gate.uiLayer.batchEntity, gate.logoTextLayer.batchEntity, gate.backgroundLayer.batchEntity,
                gate.backgroundVfx.layer.batchEntity};
    }

    test::ScratchDirectory scratch;
    // The recording device logs every call as a string, which the tests search with
    // callsStartingWith.
    rhi::RecordingDevice device{1280, 720};
    ecs::Registry registry;
    std::shared_ptr<rhi::Texture> flatNormal;
    std::shared_ptr<rhi::Texture> roughness;
    platform::RecordingWindow window;
    float time = 0.0f;
    // Declared last, so it is destroyed before the device, registry and textures it was given.
    AuthGate gate;
};

TEST_F(AuthGateTest, BeginBuildsFourLayersInTheirSortOrders)
{
    linkFonts();
    test::LogCapture log;
    beginWithoutServer();
    EXPECT_TRUE(log.hasInfo("AuthGate: NotoSans full atlas bake+init took "));
    // Sort orders matching layerEntities(): UI 0, logo text 2, background -2, background effect
    // -1.
    const int orders[] = {0, 2, -2, -1};
    const std::vector<ecs::Entity> entities = layerEntities();
    for (size_t i = 0; i < entities.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(entities[i], 0u);
        const ecs::MeshRenderer& mesh = registry.getComponent<ecs::MeshRenderer>(entities[i]);
        EXPECT_TRUE(mesh.isUi);
        EXPECT_EQ(mesh.uiSortOrder, orders[i]);
    }
    // Without the panel pictures the UI layer's sprite slots take the shared defaults.
    const ecs::MeshRenderer& ui = registry.getComponent<ecs::MeshRenderer>(gate.uiLayer.batchEntity);
    EXPECT_EQ(ui.material->textures.at("normal"), flatNormal);
    EXPECT_EQ(ui.material->textures.at("roughness"), roughness);
    ASSERT_NE(gate.controller, nullptr);
    ASSERT_NE(gate.client, nullptr);
}

TEST_F(AuthGateTest, ASecondBeginReplacesAllFourLayers)
{
    linkFonts();
    beginWithoutServer();
    const std::vector<ecs::Entity> first = layerEntities();
    // The alive count after the first begin. It must match after the second begin, which shows the
    // old entities were destroyed rather than left behind next to the new ones.
    const size_t alive = registry.aliveCount;
    beginWithoutServer();
    for (const ecs::Entity entity : first) {
        EXPECT_FALSE(registry.isAlive(entity)) << entity;
    }
    for (const ecs::Entity entity : layerEntities()) {
        EXPECT_TRUE(registry.isAlive(entity)) << entity;
    }
    EXPECT_EQ(registry.aliveCount, alive);
}

TEST_F(AuthGateTest, ThePanelPicturesGoToTheUiAndBackgroundLayers)
{
    linkFonts();
    writePicture(kAuthPanelGrainTexturePath);
    writePicture(kAuthBackgroundPatternTexturePath);
    core::AssetManager assets(&device);
    setenv(kServerUrlVariable, "http://example.invalid", 1);
    // An asset manager is passed here, unlike in beginWithoutServer, so the gate can load the two
    // pictures written above.
    gate.begin(registry, &device, &assets, flatNormal, roughness);

    const std::shared_ptr<rhi::Texture> grain = assets.getTexture(kAuthPanelGrainTexturePath);
    const std::shared_ptr<rhi::Texture> pattern = assets.getTexture(kAuthBackgroundPatternTexturePath);
    ASSERT_NE(grain, nullptr);
    ASSERT_NE(pattern, nullptr);
    // Textures compare by pointer, so the layers must hold the very instances the asset manager
    // returns. The UI layer uses the grain picture as normal and the pattern as roughness.
    const auto& ui = registry.getComponent<ecs::MeshRenderer>(gate.uiLayer.batchEntity).material->textures;
    EXPECT_EQ(ui.at("normal"), grain);
    EXPECT_EQ(ui.at("roughness"), pattern);
    const auto& background =
        registry.getComponent<ecs::MeshRenderer>(gate.backgroundLayer.batchEntity).material->textures;
    // The background keeps the flat normal and takes only the pattern picture.
    EXPECT_EQ(background.at("normal"), flatNormal);
    EXPECT_EQ(background.at("roughness"), pattern);
}

TEST_F(AuthGateTest, WithoutAUsableServerAddressNothingConnectsAndTheLoginScreenSaysSo)
{
    linkFonts();
    test::LogCapture log;
    beginWithoutServer();
    EXPECT_TRUE(log.hasError("AuthGate: no usable login server address"));
    EXPECT_EQ(gate.state.screen, AuthScreen::Login);
    // Fixes the exact text, which English was selected for, so a changed message or key shows up
    // here.
    EXPECT_EQ(gate.state.statusMessage, i18n::get(i18n::StringKey{237}));
    ASSERT_NE(gate.client, nullptr);
    EXPECT_FALSE(gate.client->isConnected());
    // The text stays on the screen while the flow runs.
    frame(0.1f);
    EXPECT_EQ(gate.state.statusMessage, i18n::get(i18n::StringKey{237}));
    EXPECT_FALSE(gate.uiLayer.vertices.empty());
    // The configured address must never be written to the log, not even in the error about it.
    EXPECT_EQ(log.all().find("http://example.invalid"), std::string::npos);
}

TEST_F(AuthGateTest, AUiFontThatFailsToBakeLeavesOnlyTheUiLayerOut)
{
    linkFonts(false);
    test::LogCapture log;
    beginWithoutServer();
    EXPECT_TRUE(log.hasError("failed to bake assets/fonts/NotoSans-Regular.ttf"));
    // Zero marks a layer that was never built; the other three layers are built independently of
    // the UI font.
    EXPECT_EQ(gate.uiLayer.batchEntity, 0u);
    EXPECT_NE(gate.logoTextLayer.batchEntity, 0u);
    EXPECT_NE(gate.backgroundLayer.batchEntity, 0u);
    EXPECT_NE(gate.backgroundVfx.layer.batchEntity, 0u);

    frame(0.1f);
    EXPECT_TRUE(gate.uiLayer.vertices.empty());
    EXPECT_FALSE(gate.logoTextLayer.vertices.empty());   // the title
    EXPECT_FALSE(gate.backgroundLayer.vertices.empty()); // the background picture

    // The flow still runs: the connecting clock advances.
    gate.state.screen = AuthScreen::Connecting;
    frame(0.25f);
    frame(0.25f);
    // Two 0.25 s frames on the Connecting screen add up to 0.5 s even with no UI layer to draw the
    // bar.
    EXPECT_FLOAT_EQ(gate.state.connectingSeconds, 0.5f);
    EXPECT_TRUE(gate.uiLayer.vertices.empty());
}

TEST_F(AuthGateTest, ConnectingBarFillsOverOneAndAHalfSecondsOnTheLogicalScreen)
{
    linkFonts();
    beginWithoutServer();
    // Logical size for drawing, render size for the device.
    window.width = 1000;
    window.height = 600;
    window.renderWidth = 2000;
    window.renderHeight = 1200;
    gate.state.screen = AuthScreen::Connecting;

    // Expected full bar width in logical pixels: 1000 - 180 = 820.
    const float full = 1000.0f - 180.0f;
    struct Step {
        float dt;
        float fill;
    };
    // Cumulative times 0, 0.75, 1.5 and 2.0 s give fills 0, 410, 820 and 820. The bar fills
    // linearly over 1.5 s and then stays full.
    const Step steps[] = {{0.0f, 0.0f}, {0.75f, 0.5f * full}, {0.75f, full}, {0.5f, full}};
    for (const Step& step : steps) {
        SCOPED_TRACE(gate.state.connectingSeconds);
        frame(step.dt);
        const auto& v = gate.uiLayer.vertices;
        ASSERT_GE(v.size() / 4, 6u);
        // Quad 3 of the UI layer is the bar fill. It is measured against the logical width of
        // 1000, not the render width of 2000.
        EXPECT_NEAR(quadWidth(v, 3, 1000.0f), step.fill, 0.01f);
        // No panel, title or background while connecting.
        EXPECT_TRUE(gate.logoTextLayer.vertices.empty());
        EXPECT_TRUE(gate.backgroundLayer.vertices.empty());
        EXPECT_TRUE(gate.backgroundVfx.layer.vertices.empty());
    }
    // The render size, not the logical size, reaches the device.
    EXPECT_FALSE(device.callsStartingWith("resize 2000x1200").empty());
}

TEST_F(AuthGateTest, AMinimisedWindowDrawsNothingWhileTheFlowAdvances)
{
    linkFonts();
    beginWithoutServer();
    window.width = 0;
    window.height = 0;
    // Each screen gets one 0.5 s frame with a zero-sized window and must produce no vertices on
    // any layer.
    for (AuthScreen screen : {AuthScreen::Login, AuthScreen::Register, AuthScreen::ServerSelect,
                              AuthScreen::Connecting}) {
        gate.state.screen = screen;
        frame(0.5f);
        EXPECT_TRUE(gate.uiLayer.vertices.empty());
        EXPECT_TRUE(gate.logoTextLayer.vertices.empty());
        EXPECT_TRUE(gate.backgroundLayer.vertices.empty());
        EXPECT_TRUE(gate.backgroundVfx.layer.vertices.empty());
    }
    // Only the last frame was on the Connecting screen, so the connecting clock holds exactly its
    // 0.5 s.
    EXPECT_FLOAT_EQ(gate.state.connectingSeconds, 0.5f);
}

TEST_F(AuthGateTest, AHeldButtonClicksOnceAndTextInputFollowsTheFocus)
{
    linkFonts();
    beginWithoutServer();
    // The login panel as the screen lays it out; its username field is at design (100, 90).
    UITextSystem a, b, c;
    b.atlas = gate.logoFont;
    systems::hud::auth::AuthLogoVfxLayer vfx;
    const auto panel = systems::hud::auth::drawAuthSharedFrame(a, b, c, vfx, 450.0f, 0.0f, 1280, 720);
    platform::InputState press;
    // Design coordinates are scaled and offset by the panel, so the press lands on the username
    // field at any panel size.
    press.mouseX = panel.x + 100.0f * panel.scale;
    press.mouseY = panel.y + 90.0f * panel.scale;
    press.mouseLeftDown = true;

    frame(0.016f, press);
    EXPECT_TRUE(gate.state.usernameFocused);
    EXPECT_TRUE(gate.state.textInputActive);
    // The window records each change of text input state, so one entry means it was switched on
    // once.
    EXPECT_EQ(window.textInputCalls, std::vector<bool>{true});

    // Still held: no further click, so a focus cleared meanwhile stays cleared.
    gate.state.usernameFocused = false;
    // The first held frame switches text input off because focus was cleared. The second frame
    // changes nothing, which shows a held button does not click again.
    frame(0.016f, press);
    frame(0.016f, press);
    EXPECT_FALSE(gate.state.usernameFocused);
    EXPECT_EQ(window.textInputCalls, (std::vector<bool>{true, false}));

    // Released, then pressed again: a new click.
    frame(0.016f);
    frame(0.016f, press);
    EXPECT_TRUE(gate.state.usernameFocused);
    EXPECT_EQ(window.textInputCalls, (std::vector<bool>{true, false, true}));

    // The server list takes no typing.
    gate.state.screen = AuthScreen::ServerSelect;
    // Leaving the text screens turns text input off, and that is recorded as one more change.
    frame(0.016f);
    EXPECT_FALSE(gate.state.textInputActive);
    EXPECT_EQ(window.textInputCalls, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AuthGateTest, EachFrameIsRenderedAndPresentedOnlyWithARenderer)
{
    linkFonts();
    beginWithoutServer();
    frame(0.016f);
    // Without a renderer, update only builds the layers; nothing is acquired or presented.
    EXPECT_TRUE(device.callsStartingWith("acquireNextSwapchainTexture").empty());
    EXPECT_TRUE(device.callsStartingWith("submitAndPresent").empty());

    renderer::ForwardRenderer renderer(&device, "override");
    renderer.init();
    // With a renderer, each frame acquires one swapchain texture and presents it once.
    frame(0.016f, {}, &renderer);
    EXPECT_EQ(device.callsStartingWith("acquireNextSwapchainTexture").size(), 1u);
    EXPECT_EQ(device.callsStartingWith("submitAndPresent").size(), 1u);
    // The four layers are the whole picture: one indexed draw each, as many indices as quads x 6.
    std::vector<std::string> draws;
    for (const UITextSystem* layer : {&gate.uiLayer, &gate.logoTextLayer, &gate.backgroundLayer,
                                      &gate.backgroundVfx.layer}) {
        // Each quad is two triangles, so six indices. The trailing space keeps, for example, a
        // 6-index draw from matching a 60-index one.
        draws.push_back("drawIndexed " + std::to_string(layer->vertices.size() / 4 * 6) + " ");
    }
    const std::vector<std::string> recorded = device.callsStartingWith("drawIndexed");
    for (const std::string& draw : draws) {
        EXPECT_TRUE(std::any_of(recorded.begin(), recorded.end(),
                                [&](const std::string& line) { return line.rfind(draw, 0) == 0; }))
            << draw;
    }
}

// ---- against a login server ----

class AuthGateServerTest : public AuthGateTest {
protected:
    void beginWithPeer()
    {
        ASSERT_TRUE(peer.listening());
        setenv(kServerUrlVariable, test::localUrl(false, peer.port(), "/").c_str(), 1);
        gate.begin(registry, &device, nullptr, flatNormal, roughness);
        // The peer must read the HTTP request and complete the WebSocket upgrade before the client
        // can report itself connected.
        ASSERT_TRUE(peer.acceptRequest());
        ASSERT_TRUE(peer.completeUpgrade());
        // The connection only finishes as the gate is updated, so frames are pumped until the
        // client says so.
        ASSERT_TRUE(framesUntil([&] { return gate.client->isConnected(); }));
    }

    // Gate frames every 2 ms until `done` holds or five seconds pass.
    bool framesUntil(const std::function<bool()>& done)
    {
        // Polling with real sleeps lets the peer's socket traffic reach the client between frames.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            frame(0.002f);
            std::this_thread::sleep_for(2ms);
        }
        // Checked once more after the loop, so a condition met just at the deadline still counts
        // as success.
        return done();
    }

    WebSocketTestPeer peer;
};

TEST_F(AuthGateServerTest, MarkGameplayStartedDropsTheScreensAndClosesTheLoginConnection)
{
    linkFonts();
    beginWithPeer();
    const std::vector<ecs::Entity> entities = layerEntities();
    for (ecs::Entity entity : entities) {
        ASSERT_NE(entity, 0u);
        ASSERT_TRUE(registry.isAlive(entity));
    }
    gate.state.username = "explorer7";
    gate.state.screen = AuthScreen::Connecting;

    // The backdrop frame textures stay with the gate until it is destroyed.
    const size_t framesBefore = gate.backgroundVfx.frames.size();
    gate.backgroundVfx.frames.push_back(std::shared_ptr<rhi::Texture>(
        device.createTexture(4, 4, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1)));
    // A weak pointer shows whether the gate still owns the texture once gameplay starts.
    const std::weak_ptr<rhi::Texture> frame = gate.backgroundVfx.frames.back();

    gate.markGameplayStarted(registry);
    EXPECT_EQ(gate.state.screen, AuthScreen::InGame);
    // The client is released, and its connection is closed with code 1000, the WebSocket normal
    // closure.
    EXPECT_EQ(gate.client, nullptr);
    EXPECT_EQ(gate.backgroundVfx.frames.size(), framesBefore + 1);
    EXPECT_FALSE(frame.expired());
    for (ecs::Entity entity : entities) {
        EXPECT_FALSE(registry.isAlive(entity));
    }
    for (ecs::Entity entity : layerEntities()) {
        // Layer entities are destroyed and their handles reset to zero, so no later frame draws
        // them.
        EXPECT_EQ(entity, 0u);
    }
    const PeerMessage message = peer.receive();
    EXPECT_EQ(message.kind, PeerMessage::Kind::Closed);
    EXPECT_EQ(message.closeCode, 1000);
    // The shell still reads the flow's state.
    EXPECT_EQ(gate.state.username, "explorer7");
}

TEST_F(AuthGateServerTest, APasswordIsForgottenOnceTheLoginIsAccepted)
{
    linkFonts();
    beginWithPeer();
    gate.state.username = "Explorer7";
    gate.state.password = "marker-pw-31337";
    gate.controller->submitLogin();
    const PeerMessage login = peer.receive();
    ASSERT_EQ(login.kind, PeerMessage::Kind::Binary);
    ASSERT_FALSE(login.bytes.empty());
    EXPECT_EQ(login.bytes[0], 24);
    // The first byte of the login message is checked against the value the test expects. The
    // password must survive until the reply arrives.
    EXPECT_EQ(gate.state.password, "marker-pw-31337"); // kept while the reply is awaited

    // A 45-byte zeroed reply whose leading byte is 25. Byte 18 carries the session value the gate
    // must store, and bytes 9 and 27 are set as the test requires.
    std::vector<uint8_t> reply(45, 0);
    reply[0] = 25;
    reply[9] = 1;
    reply[18] = 0x42; // session value 0x42
    reply[27] = 5;
    ASSERT_TRUE(peer.sendBinary(reply));
    // The reply is processed during update, so frames are pumped until the gate moves to the
    // server list.
    ASSERT_TRUE(framesUntil([&] { return gate.state.screen == AuthScreen::ServerSelect; }));
    EXPECT_TRUE(gate.state.password.empty());
    EXPECT_EQ(gate.state.sessionValue, 0x42u);
    const PeerMessage list = peer.receive();
    ASSERT_EQ(list.kind, PeerMessage::Kind::Binary);
    // Once the login is accepted, the client sends a further message whose first byte is 26.
    EXPECT_EQ(list.bytes[0], 26);
}

} // namespace
} // namespace vendrel::quoravel::auth
