/*
 * Runs one playing frame over the references gathered in PlayingFrameTargets, with each step a
 * small helper called in runPlayingFrame's fixed order. Town travel comes first and may swap the
 * whole town through TravelTownSwitch. The simulation steps follow, then the sky, the render size,
 * the HUD, the render, the recording and the sounds. Later steps read state that earlier ones
 * wrote, such as the pause flag, the environment's weather and the camera's position. The mouse
 * buttons are stored last, for the next frame to compare against.
 */
#include "game/shell/PlayingFrame.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/Window.h"
#include "engine/platform/linux/SdlWindow.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Device.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/director/DirectorMode.h"
#include "game/effects/CampfireEmbers.h"
#include "game/effects/PlayerAuraMotion.h"
#include "game/effects/PlayerAuraRandomizer.h"
#include "game/effects/WindStrength.h"
#include "game/effects/WindSway.h"
#include "game/guidance/NewcomerGuidance.h"
#include "game/render/GameRenderResources.h"
#include "game/shell/GameShellState.h"
#include "game/shell/HoveredControlHandOff.h"
#include "game/shell/MusicPhases.h"
#include "game/shell/TownTravel.h"
#include "game/spawn/SunAndCamera.h"
#include "game/state/GameplayState.h"
#include "game/systems/GameSystems.h"
#include "game/systems/GameplayUpdateCoordinator.h"
#include "game/world/TownLifecycleCoordinator.h"
#include "game/world/TownTeardown.h"
#include "game/world/TownThemes.h"

namespace vendrel::quoravel {

namespace {

GameContext makeContext(PlayingFrameTargets& t)
{
    // A fresh GameContext is built from the render resources at each call; none is kept across the
    // frame.
    return t.renderResources.makeGameContext(t.registry, &t.device, t.assets);
}

ecs::Transform* transformOf(ecs::Registry& registry, uint32_t entity)
{
    // Entity 0 means none, and an entity without a Transform is reported the same way, as null.
    if (entity == 0 || !registry.hasComponent<ecs::Transform>(entity)) {
        return nullptr;
    }
    return &registry.getComponent<ecs::Transform>(entity);
}

core::Vec3 cameraPosition(PlayingFrameTargets& t)
{
    const ecs::Transform* camera = transformOf(t.registry, t.cameraEntity);
    // Without a camera, the effects are centred on the origin.
    return camera ? camera->position : core::Vec3{};
}

// Tears the town on screen down and builds the travel destination in its place.
class TravelTownSwitch final : public TownSwitch {
public:
    explicit TravelTownSwitch(PlayingFrameTargets& targets) : t(targets) {}

    void switchToDestination() override
    {
        tearDownCurrentTown();
        spawnDestination();
    }

private:
    void tearDownCurrentTown()
    {
        TownTeardown::destroyTown(t.registry, t.gameplayState, t.cameraEntity, t.skyEntity);
        // The old town's network records are dropped after its entities are destroyed.
        t.systems.network.dropTownRecords(t.registry, t.gameplayState);
    }

    void spawnDestination()
    {
        GameplayState& state = t.gameplayState;
        GameContext context = makeContext(t);
        TownLifecycleCoordinator::spawnTown(context, state, t.renderResources, t.renderer, t.cameraEntity,
                                            t.skyEntity, themeForTown(state.travelDestination));
        // The old town's collider outlines are destroyed and then rebuilt from the new town's
        // state.
        t.systems.colliderOutlines.destroyOutlines(t.registry);
        t.systems.colliderOutlines.rebuild(context, state);
        // currentTown changes only after the spawn and the outline rebuild, so the theme is chosen
        // from travelDestination instead.
        state.currentTown = state.travelDestination;
        // Every town switch equips the aura again with the default ring, spark and colour indices.
        PlayerAuraRandomizer::equip(context, t.registry, t.systems.playerAura, state,
                                    PlayerAuraRandomizer::kDefaultRingIndex, PlayerAuraRandomizer::kDefaultSparkIndex,
                                    PlayerAuraRandomizer::kDefaultColorIndex);
    }

    PlayingFrameTargets& t;
};

void travelBetweenTowns(PlayingFrameTargets& t, float dt)
{
    // The switch object lives only for this call, and advanceTownTravel calls it only on the frame
    // a ready destination is swapped in.
    TravelTownSwitch townSwitch(t);
    advanceTownTravel(t.gameplayState, t.shell.townLifecycle.downloads, townSwitch, dt);
}

void updateNetwork(PlayingFrameTargets& t, GameContext& context, float dt)
{
    t.systems.network.update(t.registry, dt, t.gameplayState, t.gameplayState.playerEntity,
                             t.systems.skillFireParticles, context);
}

void switchOnGuidance(PlayingFrameTargets& t)
{
    guidance::switchOnGuidanceWhenSynced(t.gameplayState, t.director.active());
}

void updateGameplay(PlayingFrameTargets& t, float dt, const platform::InputState& input)
{
    // Paused frames and travel frames skip the whole gameplay update, but every step after it
    // still runs.
    if (t.paused || t.gameplayState.travelActive) {
        return;
    }
    GameContext context = makeContext(t);
    // Without a window, the update gets a 0 by 0 size.
    const int width = t.window ? static_cast<int>(t.window->getWidth()) : 0;
    const int height = t.window ? static_cast<int>(t.window->getHeight()) : 0;
    GameplayUpdateCoordinator::update(t.registry, dt, input, context, t.gameplayState, t.systems, t.questManager,
                                      t.cameraEntity, width, height, t.window);
}

void updateEnvironment(PlayingFrameTargets& t, float dt, const platform::InputState& input)
{
    t.systems.environment.update(dt, t.gameplayState.clearWeatherRequest, input,
                                 config::g_activeTownTheme.maxWeatherIntensity);
}

void updateRain(PlayingFrameTargets& t, float dt, const core::Vec3& centre)
{
    systems::RainStreakTargets rain{t.registry, t.systems.rain, t.systems.splashRingsOutside,
                                    t.systems.splashRingsInside, t.systems.rainDropletParticles};
    // Streaks are placed around the camera centre, within the active theme's half extents on x and
    // z. The splash rings and droplets update after the streaks.
    systems::updateRainStreaks(rain, t.systems.environment.state, centre, config::g_activeTownTheme.halfExtentX,
                               config::g_activeTownTheme.halfExtentZ, dt);
    t.systems.splashRingsOutside.update(t.registry, dt);
    t.systems.splashRingsInside.update(t.registry, dt);
    t.systems.rainDropletParticles.update(t.registry, dt, centre);
}

void updateFireAndGlow(PlayingFrameTargets& t, float dt, const core::Vec3& centre)
{
    const core::Vec3 campfire = config::g_activeTownTheme.campfirePosition;
    // Embers go into the skill fire particle store before that system's update, so they are
    // simulated in the frame they appear.
    updateCampfireEmbers(t.gameplayState, t.systems.skillFireParticles.particles, campfire, dt);
    t.systems.skillFireParticles.update(t.registry, dt, centre);
    updateNearCampfire(t.registry, t.gameplayState, campfire);
    t.systems.skillGlowParticles.update(t.registry, dt, centre);
    t.systems.ambientGlowParticles.update(t.registry, dt, centre);
    t.systems.lootGlowParticles.update(t.registry, dt, centre);
}

void updateAura(PlayingFrameTargets& t, float dt, const core::Vec3& centre)
{
    updatePlayerAuraMotion(t.registry, t.systems.playerAura, t.gameplayState, dt, centre);
}

// Plants and cloth sway harder as the weather the player sees worsens.
void updateWind(PlayingFrameTargets& t)
{
    // elapsedSeconds has not been advanced yet, so the wind runs on this frame's start time.
    const float strength = windStrengthForWeather(t.systems.environment.state.weatherIntensity);
    systems::WindSystem::update(t.registry, strength, t.elapsedSeconds);
}

void updateMusic(PlayingFrameTargets& t, float dt)
{
    // The player advances its running fades before the phase machine may start new ones.
    t.systems.musicPlayer.update(dt);
    // The output holds references only and is rebuilt every frame.
    PlayerMusicPhaseOutput music(t.systems.musicPlayer, t.systems.musicLoader);
    advanceMusicPhasePlaying(t.shell, music, dt);
}

void updateDirector(PlayingFrameTargets& t)
{
    if (!t.director.active()) {
        return;
    }
    GameContext context = makeContext(t);
    // The frame gets the address of the local context, which lives until the update call returns.
    director::DirectorFrameTargets frame{t.registry,
                                         t.gameplayState,
                                         t.systems,
                                         t.renderer,
                                         &t.device,
                                         t.cameraEntity,
                                         &context,
                                         t.systems.skillFireParticles.particles,
                                         t.systems.rain};
    t.director.update(frame);
}

// Finishes the video once the director's last recorded shot has been rendered.
void flushDirectorRecording(PlayingFrameTargets& t)
{
    if (t.director.active()) {
        t.director.flushRecording();
    }
}

void keepSkyAroundCamera(PlayingFrameTargets& t)
{
    ecs::Transform* sky = transformOf(t.registry, t.skyEntity);
    const ecs::Transform* camera = transformOf(t.registry, t.cameraEntity);
    if (sky && camera) {
        // This runs after gameplay and the director have moved the camera, so the sky is centred
        // on the camera's final position for the frame.
        sky->position = camera->position;
    }
}

void giveDeviceTheRenderSize(PlayingFrameTargets& t, uint32_t& width, uint32_t& height)
{
    const RenderSizeOverride& size = t.gameplayState.renderSizeOverride;
    // A non-zero override width fixes both sizes, and the height is taken as given.
    if (size.width != 0) {
        width = size.width;
        height = size.height;
        // An X11 swapchain always has its window's size: the native window follows a fixed render size.
        auto* native = dynamic_cast<platform::sdl::SdlWindow*>(t.window);
        // Only an SdlWindow can be asked, and only while its render size differs from the
        // override.
        if (native && (native->getRenderWidth() != width || native->getRenderHeight() != height)) {
            native->requestRenderSize(width, height);
        }
    } else {
        // Without an override, the window's render size is used, or 0 by 0 when there is no
        // window.
        width = t.window ? t.window->getRenderWidth() : 0;
        height = t.window ? t.window->getRenderHeight() : 0;
    }
    // The device is resized every frame to the chosen size, whether or not an override is set.
    t.device.resize(width, height);
}

void focusRendererOnPlayer(PlayingFrameTargets& t)
{
    const ecs::Transform* player = transformOf(t.registry, t.gameplayState.playerEntity);
    // A camera the director has taken over does not follow the player.
    const bool cameraFollows = t.cameraEntity != 0 &&
                               t.registry.hasComponent<ecs::CameraControllerComponent>(t.cameraEntity) &&
                               !t.registry.getComponent<ecs::CameraControllerComponent>(t.cameraEntity).freeCam;
    if (player && cameraFollows) {
        // Example: a player at y 2 gives a focus sphere centred at y 2.25 with radius 1.3, and a
        // focus height of 1.15.
        const core::Vec3& p = player->position;
        t.renderer->playerFocus = {p.x, p.y + kPlayerFocusLift, p.z, kPlayerFocusRadius};
        t.renderer->playerFocusHeight = p.y - kPlayerFocusHeightBelow;
    } else {
        // When there is no player Transform, or the camera does not follow, the focus is cleared
        // to zero.
        t.renderer->playerFocus = {};
        t.renderer->playerFocusHeight = 0.0f;
    }
}

// The HUD lays out in the window's logical pixels and always reads the window's own input, also while
// the director feeds the game a prepared one; without a renderer (tests) there is no HUD.
void drawHud(PlayingFrameTargets& t, const platform::InputState& gameInput, const EnvironmentState& weather)
{
    if (t.renderer == nullptr) {
        return;
    }
    const platform::InputState& input = t.window ? t.window->getInputState() : gameInput;
    // The HUD gets the window's logical size (0 without a window), while the render gets the
    // render size from giveDeviceTheRenderSize.
    const uint32_t width = t.window ? t.window->getWidth() : 0;
    const uint32_t height = t.window ? t.window->getHeight() : 0;
    GameplayState& state = t.gameplayState;
    t.systems.hud.update(t.registry, &t.device, width, height, weather, t.systems.environment, state,
                         state.playerEntity, t.cameraEntity, input, t.window, *t.renderer, t.questPresentation,
                         t.elapsedSeconds);
}

void renderFrame(PlayingFrameTargets& t, uint32_t width, uint32_t height, const EnvironmentState& weather)
{
    if (t.renderer == nullptr) {
        return;
    }
    focusRendererOnPlayer(t);
    // The swapchain texture is acquired after the device has been resized for this frame.
    rhi::Texture* target = t.device.acquireNextSwapchainTexture();
    t.renderer->render(t.registry, target, width, height, t.elapsedSeconds, weather.timeOfDay,
                       weather.weatherIntensity, weather.lightningFlash);
}

void playFrameSounds(PlayingFrameTargets& t, const platform::InputState& input, const EnvironmentState& weather)
{
    sfx::SfxFrame frame;
    frame.pointerDown = input.mouseLeftDown;
    // Any non-zero pointerOverUi marks the click as landing on UI.
    frame.clickOnUi = t.gameplayState.pointerOverUi != 0;
    frame.anyModalOpen = isAnyModalOrPanelOpen(t.gameplayState);
    frame.rainLevel = sfx::rainLevelFromWeather(weather.weatherIntensity);
    frame.lightningFlash = weather.lightningFlash;
    // The listener is the player's position; without a player Transform, hasListener is not set
    // here.
    if (const ecs::Transform* player = transformOf(t.registry, t.gameplayState.playerEntity)) {
        frame.listenerPosition = player->position;
        frame.hasListener = true;
    }
    // The hovered control is handed to the cue requests before the sfx director updates.
    handHoveredControlToSounds(sfx::cueRequests());
    t.shell.sfxDirector.update(t.systems.sfxPlayer, frame);
}

void rememberMouseButtons(GameplayState& state, const platform::InputState& input)
{
    // These are stored at the very end of the frame, after every step has read the previous
    // frame's values.
    state.previousMouseLeftDown = input.mouseLeftDown ? 1 : 0;
    state.previousMouseRightDown = input.mouseRightDown ? 1 : 0;
}

} // namespace

void togglePauseOnEscape(PlayingFrameTargets& t, const platform::InputState& input)
{
    // The key's level, not its presses: a tap shorter than a frame still reads as down for that frame,
    // and a key already held when playing begins (or held by a director cue) toggles once.
    const bool down = input.keys[platform::kKeyEscape] != 0;
    // Example: Escape down in frames 1 and 2, up in frame 3 and down in frame 4 toggles pause in
    // frames 1 and 4 only.
    if (down && t.escHeld == 0) {
        t.paused = t.paused ? 0 : 1;
        if (t.window) {
            // The window's pause overlay follows the new value on each toggle.
            t.window->setPauseOverlayVisible(t.paused != 0);
        }
    }
    t.escHeld = down ? 1 : 0;
}

void runPlayingFrame(PlayingFrameTargets& t, float dt, const platform::InputState& input)
{
    // Travel runs first, so a town swapped in this frame is the one every later step works on.
    travelBetweenTowns(t, dt);
    GameContext context = makeContext(t);
    updateNetwork(t, context, dt);
    switchOnGuidance(t);
    // Pause is read before updateGameplay, so an Escape press stops gameplay in the same frame.
    togglePauseOnEscape(t, input);
    updateGameplay(t, dt, input);
    updateEnvironment(t, dt, input);
    const core::Vec3 centre = cameraPosition(t);
    updateRain(t, dt, centre);
    updateFireAndGlow(t, dt, centre);
    updateAura(t, dt, centre);
    updateWind(t);
    updateMusic(t, dt);
    updateDirector(t);
    // elapsedSeconds advances after the wind and the director but before the HUD and the render,
    // which see the new value.
    t.elapsedSeconds += dt;
    systems::updateSunTransform(t.registry);
    keepSkyAroundCamera(t);
    uint32_t width = 0;
    uint32_t height = 0;
    giveDeviceTheRenderSize(t, width, height);
    const EnvironmentState& weather = t.systems.environment.state;
    // The HUD is updated before the frame is rendered; the game's input is passed as the fallback
    // for when there is no window.
    drawHud(t, input, weather);
    renderFrame(t, width, height, weather);
    // The recording is flushed only after this frame has been rendered.
    flushDirectorRecording(t);
    playFrameSounds(t, input, weather);
    rememberMouseButtons(t.gameplayState, input);
}

} // namespace vendrel::quoravel
