/*
 * Tests the director mode: the scouting camera and its keys, keyframe logging, sequence reload,
 * preview playback through the settle, rolling and travel states, herds, camera paths, lightning,
 * time of day, cues, and recording into frame sinks or an encoder process. The fixture builds a
 * registry with a camera and a player and bundles it, with the renderer, readback device and game
 * systems, into one DirectorFrameTargets that every call receives. `frame()` repeats a playing
 * frame in order: hand-off, update, device resize, present, flush. Recording tests either route
 * frames to an in-memory SinkLog through `startFrameSink` or leave the default factory, which
 * starts the program named ffmpeg found on PATH; FakeFfmpeg puts a script first on PATH for that.
 * Each test owns a temporary folder that its destructor deletes.
 */
#include "game/director/DirectorMode.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/systems/ParticleSystem.h"
#include "game/effects/RainSystem.h"
#include "game/combat/ArrowComponent.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/systems/GameSystems.h"
#include "game/world/TownThemes.h"

#include "tests/game/director/ReadbackDevice.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace vendrel::quoravel::director {
namespace {

using core::Vec3;

// Reads the whole file through its stream buffer; a file that cannot be opened gives an empty
// string, so tests that expect content fail by comparison, not by throwing.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeWhole(const std::string& path, const std::string& text)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the caller's next line reads it or hands it to the director.
    std::ofstream(path, std::ios::trunc) << text;
}

// A shot with one keyframe at time 0, at (0, 5, -10) looking at (0, 1, 0) with a 50 degree field
// of view; a single keyframe holds the camera still for the whole duration.
Shot stillShot(const std::string& name, float duration = 1.0f)
{
    Shot shot;
    shot.name = name;
    shot.duration = duration;
    shot.keyframes.push_back(CameraKeyframe{0.0f, {0.0f, 5.0f, -10.0f}, {0.0f, 1.0f, 0.0f}, 50.0f});
    return shot;
}

// A town on screen with a camera and a player, and a director driven frame by frame.
class DirectorModeTest : public ::testing::Test {
protected:
    // The transforms set here are the numbers later tests check: the scout starts at the camera's
    // (1, 6, -4) and rotation (0.3, 1.2, 0) with the 62 degree field of view, and settling keeps
    // the player's y of 0.4.
    DirectorModeTest()
    {
        // Components are registered before any entity gets one, so the additions below find their
        // storage.
        registerGameplayComponents(registry);
        camera = registry.createEntity();
        registry.addComponent(camera, ecs::Transform{{1.0f, 6.0f, -4.0f}, {0.3f, 1.2f, 0.0f}, {1.0f, 1.0f, 1.0f}});
        registry.addComponent(camera, ecs::CameraControllerComponent{});
        // `targets` was built from `camera` while it was still 0, before this body ran, so the new
        // camera entity is written into it again here.
        targets.cameraEntity = camera;
        gameplay.playerEntity = registry.createEntity();
        registry.addComponent(gameplay.playerEntity, ecs::Transform{{8.0f, 0.4f, 5.0f}, {}, {1.0f, 1.0f, 1.0f}});
        gameplay.currentTown = shared::TownId::BlueDragonContinent;
        context.registry = &registry;
        renderer.fieldOfViewDegrees = 62.0f;
        // mkdtemp replaces the trailing X's in place, so the pattern must be a writable array;
        // when it fails the folder falls back to /tmp.
        char pattern[] = "/tmp/director-mode-XXXXXX";
        dir = ::mkdtemp(pattern) ? pattern : "/tmp";
    }
    // Removes the temporary folder and everything tests wrote into it.
    ~DirectorModeTest() override { std::filesystem::remove_all(dir); }

    // One playing frame of the director: the shell's hand-off, the update, the render size, a present
    // and the flush.
    void frame(float dt = 1.0f / 60.0f)
    {
        // The hand-off takes the real step and the window's input; update then runs the director
        // against the shared targets.
        director.handOffFrame(dt, window);
        director.update(targets);
        // The device is resized to the render size that update asked for before presenting, so a
        // recording reads back frames of its output size.
        device.resize(gameplay.renderSizeOverride.width, gameplay.renderSizeOverride.height);
        device.present();
        // Flushing after present lets the director hand the frame it just read back to its sink.
        director.flushRecording();
    }

    // A recording of `sequence` into memory sinks reporting to `sink`.
    void record(Sequence sequence)
    {
        // Nothing starts here; the recording begins during a later frame, which is where the
        // start-up failures in the tests show up.
        director.launch.sequencePath = "sequence.json";
        director.launch.outputPath = dir + "/out.mp4";
        director.sequence = std::move(sequence);
        // Frames go into `sink` instead of an encoder process; the fixture keeps its own pointer
        // so it can read the frames and arguments afterwards.
        director.startFrameSink = test::memorySinkFactory(sink);
    }

    // A run recording one still shot of `output` into `outputPath` (default: out.mp4 in the test's
    // folder), started; null when the start failed. A null `log` starts the real encoder process.
    std::unique_ptr<DirectorMode> startedRecording(const OutputFormat& output, const std::shared_ptr<test::SinkLog>& log,
                                                   const std::string& outputPath = "")
    {
        // A separate DirectorMode, untouched by the fixture's director, so each case starts from a
        // fresh run.
        auto run = std::make_unique<DirectorMode>();
        run->launch.sequencePath = "s.json";
        run->launch.outputPath = outputPath.empty() ? dir + "/out.mp4" : outputPath;
        run->sequence.output = output;
        run->sequence.shots = {stillShot("a")};
        // Without a log the default frame sink factory stays in place, which starts the encoder
        // process.
        if (log) {
            run->startFrameSink = test::memorySinkFactory(log);
        }
        // A failed start gives null, which the callers' ASSERT_TRUE turns into a stopped case.
        return run->startRecording(targets) ? std::move(run) : nullptr;
    }

    // Only the size is set; frame rate, sub-frames and shutter keep the OutputFormat defaults.
    static OutputFormat format(int32_t width, int32_t height)
    {
        OutputFormat output;
        output.width = width;
        output.height = height;
        return output;
    }

    ecs::Registry registry;
    GameplayState gameplay;
    GameSystems gameSystems;
    // A reference into `gameSystems`, declared after it so it binds to a member that already
    // exists.
    systems::EnvironmentSystem& environment = gameSystems.environment;
    std::vector<systems::ParticleData> fireParticles;
    systems::RainSystem rain;
    GameContext context;
    // A renderer without a device; the tests only read and write its field of view and colour
    // grade index.
    renderer::ForwardRenderer renderer{nullptr, ""};
    test::ReadbackDevice device;
    uint32_t camera = 0;
    // Declared after every member it refers to, since it is initialised from them in declaration
    // order.
    DirectorFrameTargets targets{registry, gameplay, gameSystems, &renderer, &device, camera, &context, fireParticles,
                                 rain};
    DirectorMode director;
    platform::InputState window;
    // Shared with the sink factories, so frames, arguments and the closed flag stay readable after
    // the director has let its sink go.
    std::shared_ptr<test::SinkLog> sink = std::make_shared<test::SinkLog>();
    std::string dir;
};

TEST_F(DirectorModeTest, ScoutOnlyRunStartsAtTheSceneCameraWithTheHudHiddenAndAnEmptyGameInput)
{
    director.launch.scout = true;
    // Keys, a mouse press and typed text are already held on the first frame; none of them may
    // reach the game input.
    window.keys[int{'w'}] = 1;
    window.mouseLeftDown = true;
    window.typedText = "w";
    frame(0.0f);

    EXPECT_EQ(director.state, DirectorState::Scout);
    EXPECT_EQ(director.scoutPosition, (Vec3{1.0f, 6.0f, -4.0f}));
    EXPECT_EQ(director.scoutRotation, (Vec3{0.3f, 1.2f, 0.0f}));
    EXPECT_FLOAT_EQ(director.scoutFov, 62.0f);
    EXPECT_EQ(gameplay.hudHidden, 1);
    EXPECT_EQ(gameplay.colliderOutlinesVisible, 0);
    // Scouting switches the scene camera to free camera mode.
    EXPECT_TRUE(registry.getComponent<ecs::CameraControllerComponent>(camera).freeCam);
    const platform::InputState& game = director.gameInput;
    EXPECT_EQ(game.keys[int{'w'}], 0) << "the player's keys never reach the game";
    EXPECT_FALSE(game.mouseLeftDown);
    EXPECT_TRUE(game.typedText.empty());
}

TEST_F(DirectorModeTest, ScoutCameraFliesAtItsSpeedAndStopsTheFieldOfViewAtItsLimits)
{
    director.launch.scout = true;
    frame(0.0f);
    // With position and rotation zeroed, the distance flown is just the length of the position and
    // forward and sideways motion land on the world's z and x axes.
    director.scoutPosition = {};
    director.scoutRotation = {};
    frame(0.5f);
    EXPECT_EQ(director.scoutPosition, Vec3{}) << "no key held: no motion";

    window.keys[int{'w'}] = 1;
    window.keys[int{'d'}] = 1;
    frame(0.5f);
    // Forward plus sideways for 0.5 s comes to 4 m, as the test expects: the diagonal is
    // normalised to 8 m/s rather than reaching 8 * sqrt(2) m/s.
    EXPECT_NEAR(director.scoutPosition.length(), 4.0f, 1e-4f) << "diagonal at 8 m/s, not faster";
    EXPECT_NEAR(director.scoutPosition.x, director.scoutPosition.z, 1e-4f);
    window.keys[platform::kKeyShift] = 1;
    director.scoutPosition = {};
    frame(0.25f);
    // With Shift, 0.25 s covers 8 m, the 32 m/s the message states.
    EXPECT_NEAR(director.scoutPosition.length(), 8.0f, 1e-4f) << "Shift: 32 m/s";

    window = {};
    window.keys[int{'z'}] = 1;
    // Ten one-second frames with z held are more than enough to narrow the field of view to its 8
    // degree floor; x then widens it to the 100 degree ceiling.
    for (int i = 0; i < 10; ++i) {
        frame(1.0f);
    }
    EXPECT_FLOAT_EQ(director.scoutFov, 8.0f);
    window.keys[int{'z'}] = 0;
    window.keys[int{'x'}] = 1;
    for (int i = 0; i < 10; ++i) {
        frame(1.0f);
    }
    EXPECT_FLOAT_EQ(director.scoutFov, 100.0f);
}

TEST_F(DirectorModeTest, KeyKLogsTheKeyframeOnceAndAppendsBothLinesToTheLog)
{
    director.launch.scout = true;
    director.launch.keyframeLogPath = dir + "/keys.txt";
    // The log already holds a line; the keyframe lines must be appended after it, not replace it.
    writeWhole(director.launch.keyframeLogPath, "earlier\n");
    frame(0.0f);
    director.scoutPosition = {10.0f, 2.0f, 5.0f};
    director.scoutRotation = {};
    director.scoutFov = 45.0f;

    vendrel::test::LogCapture log;
    window.keys[int{'k'}] = 1;
    // Five frames with k held still log only one keyframe: the key acts on its press.
    for (int i = 0; i < 5; ++i) {
        frame(0.0f);
    }
    // With rotation zero the scout looks along +X, so the lookAt is 10 m ahead: (10, 2, 5) becomes
    // (20, 2, 5).
    const std::string world = R"({"position": [10.00, 2.00, 5.00], "lookAt": [20.00, 2.00, 5.00], "fov": 45.0})";
    // The player anchor line is the world line less the player's (8, 0.4, 5): (10 - 8, 2 - 0.4, 5
    // - 5) = (2, 1.6, 0), and the lookAt (20, 2, 5) becomes (12, 1.6, 0).
    const std::string player = R"({"position": [2.00, 1.60, 0.00], "lookAt": [12.00, 1.60, 0.00], "fov": 45.0})";
    EXPECT_TRUE(log.hasInfo("Director keyframe (world): " + world)) << log.all();
    EXPECT_TRUE(log.hasInfo("Director keyframe (player anchor): " + player)) << log.all();
    EXPECT_EQ(log.count("Director keyframe (world)"), 1) << "holding k notes one keyframe";
    // In the file the two lines are tagged "world  " and "player " and follow the earlier content.
    EXPECT_EQ(readWhole(director.launch.keyframeLogPath),
              "earlier\nworld  " + world + "\nplayer " + player + "\n");

    window.keys[int{'k'}] = 0;
    frame(0.0f);
    window.keys[int{'k'}] = 1;
    frame(0.0f);
    EXPECT_EQ(log.count("Director keyframe (world)"), 2) << "a new press notes again";
}

// A full disk (the full device, or a file-size limit below what the lines need) loses the keyframe
// lines: that is said, once per keyframe, instead of passing in silence.
TEST_F(DirectorModeTest, KeyframeLinesThatCannotBeWrittenAreReported)
{
    director.launch.scout = true;
    frame(0.0f);
    // Two ways for a write to fail: /dev/full refuses every write, and a 20 byte file size limit
    // leaves room for the 8 bytes of "earlier\n" but not for the keyframe lines.
    for (const bool fullDevice : {true, false}) {
        SCOPED_TRACE(fullDevice ? "/dev/full" : "file size limit");
        director.launch.keyframeLogPath = fullDevice ? "/dev/full" : dir + "/limited.txt";
        if (!fullDevice) {
            writeWhole(director.launch.keyframeLogPath, "earlier\n");
        }
        vendrel::test::LogCapture log;
        {
            // The limit holds only inside this block, so the assertions below and the next case
            // run without it; /dev/full needs no limit.
            const vendrel::test::FileSizeLimit disk(fullDevice ? RLIM_INFINITY : 20);
            window.keys[int{'k'}] = 1;
            frame(0.0f);
            window.keys[int{'k'}] = 0;
            frame(0.0f);
        }
        // The keyframe is still logged as info even when the file write fails.
        EXPECT_TRUE(log.hasInfo("Director keyframe (world): ")) << log.all();
        EXPECT_TRUE(log.hasWarn("Director: could not write the keyframe to " + director.launch.keyframeLogPath))
            << log.all();
        // Exactly one warning for one keyframe: each capture covers one case only.
        EXPECT_EQ(log.count("could not write the keyframe"), 1);
    }
}

TEST_F(DirectorModeTest, ReloadTakesAnEditedFileAndKeepsTheShotsWhenTheFileIsBroken)
{
    director.launch.scout = true;
    director.launch.sequencePath = dir + "/sequence.json";
    // A keyframe written as an empty object is accepted, so the shot counts as having keyframes.
    writeWhole(director.launch.sequencePath, R"({"shots":[{"name":"first","keyframes":[{}]}]})");
    director.sequence.shots = {}; // a scouting run that started without shots
    frame(0.0f);
    ASSERT_EQ(director.state, DirectorState::Scout);

    vendrel::test::LogCapture log;
    window.keys[int{'r'}] = 1;
    frame(0.0f);
    ASSERT_EQ(director.sequence.shots.size(), 1u);
    EXPECT_EQ(director.sequence.shots[0].name, "first");
    EXPECT_TRUE(log.hasInfo("Director: reloaded " + director.launch.sequencePath));

    writeWhole(director.launch.sequencePath,
               R"({"shots":[{"name":"edited","keyframes":[{}]},{"name":"more","keyframes":[{}]}]})");
    // r is released before each new press because reload reacts to the press, not to the key being
    // held.
    window.keys[int{'r'}] = 0;
    frame(0.0f);
    window.keys[int{'r'}] = 1;
    frame(0.0f);
    ASSERT_EQ(director.sequence.shots.size(), 2u);
    EXPECT_EQ(director.sequence.shots[0].name, "edited");

    // A shot with no keyframes and no orbit fails to load; the run keeps the two shots it had and
    // stays in Scout.
    writeWhole(director.launch.sequencePath, R"({"shots":[{"name":"broken"}]})");
    window.keys[int{'r'}] = 0;
    frame(0.0f);
    window.keys[int{'r'}] = 1;
    frame(0.0f);
    EXPECT_EQ(director.sequence.shots.size(), 2u) << "a broken file keeps the previous shots";
    EXPECT_TRUE(log.hasError("Director: " + director.launch.sequencePath +
                             ": shot 'broken' has neither keyframes nor an orbit"))
        << log.all();
    EXPECT_EQ(director.state, DirectorState::Scout);
}

TEST_F(DirectorModeTest, KeyFPlaysTheSequenceWithoutSettlingAndDoesNothingWithoutShots)
{
    director.launch.scout = true;
    frame(0.0f);
    window.keys[int{'f'}] = 1;
    // F with no shots leaves the director in Scout.
    frame(0.0f);
    EXPECT_EQ(director.state, DirectorState::Scout) << "no sequence: nothing to play";

    director.launch.sequencePath = "preview.json";
    director.sequence.shots = {stillShot("a")};
    window.keys[int{'f'}] = 0;
    frame(0.0f);
    window.keys[int{'f'}] = 1;
    frame(0.0f);
    EXPECT_EQ(director.state, DirectorState::Rolling);
    // A preview started with F rolls at once, with settling skipped.
    EXPECT_TRUE(director.skipSettle);

    window.keys[int{'f'}] = 0;
    frame(0.0f);
    window.keys[int{'f'}] = 1;
    frame(0.0f);
    // A second F press ends the preview and goes back to scouting.
    EXPECT_EQ(director.state, DirectorState::Scout) << "a preview returns to scouting with F";
}

TEST_F(DirectorModeTest, FirstShotSettlesThenRollsAndLaterShotsInTheSameTownRollAtOnce)
{
    director.launch.sequencePath = "preview.json";
    director.sequence.settleSeconds = 0.5f;
    Shot first = stillShot("first", 0.25f);
    // The start's y of 9 is dropped: the player keeps its own y of 0.4 and takes only x and z.
    first.playerStart = Vec3{3.0f, 9.0f, -2.0f};
    first.heading = 90.0f;
    director.sequence.shots = {first, stillShot("second", 0.25f)};
    vendrel::test::LogCapture log;

    // With 0.5 s of settling and 0.2 s steps, the first two frames (0.2 and 0.4 s) settle and the
    // third (0.6 s) rolls.
    frame(0.2f);
    EXPECT_EQ(director.state, DirectorState::Settle);
    const ecs::Transform& player = registry.getComponent<ecs::Transform>(gameplay.playerEntity);
    EXPECT_EQ(player.position, (Vec3{3.0f, 0.4f, -2.0f})) << "x and z from the start, y kept";
    // A heading of 90 degrees becomes a y rotation of pi / 2 radians.
    EXPECT_NEAR(player.rotation.y, 1.5707964f, 1e-5f);
    EXPECT_EQ(director.shotClock, 0.0f) << "the clock stands while settling";
    frame(0.2f);
    EXPECT_EQ(director.state, DirectorState::Settle);
    frame(0.2f);
    EXPECT_EQ(director.state, DirectorState::Rolling);
    EXPECT_TRUE(log.hasInfo("Director: rolling 'first', player at [3.000000, 0.400000, -2.000000]")) << log.all();

    // With 0.2 s steps each 0.25 s shot lasts two frames, so after two rolling frames the second
    // shot is playing; the player has not moved, hence 0 m travelled.
    frame(0.2f);
    frame(0.2f);
    EXPECT_EQ(director.shotIndex, 1u);
    EXPECT_EQ(director.state, DirectorState::Rolling) << "no second settle in the same town";
    EXPECT_TRUE(log.hasInfo("Director: 'first' player travelled 0.000000m while recording"));
    frame(0.2f);
    frame(0.2f);
    // Two more frames end the second shot and the preview starts over at the first.
    EXPECT_EQ(director.shotIndex, 0u) << "a preview loops";
}

TEST_F(DirectorModeTest, ShotInAnotherTownTravelsAndFailsWhenTheTravelLandsElsewhere)
{
    director.launch.sequencePath = "preview.json";
    Shot away = stillShot("harbour");
    away.town = shared::TownId::StormTown;
    director.sequence.shots = {away};
    // A shot in another town asks the game to travel: the request flag, the destination and one
    // queued request.
    frame();
    EXPECT_EQ(director.state, DirectorState::Travel);
    EXPECT_EQ(gameplay.travelRequested, 1);
    EXPECT_EQ(gameplay.travelDestination, shared::TownId::StormTown);
    EXPECT_EQ(gameplay.pendingTravelRequests, std::vector<shared::TownId>{shared::TownId::StormTown});

    frame();
    EXPECT_EQ(director.finishCode, kDirectorRunning) << "nothing happens while the travel is asked for";
    // The travel moves from asked for to active; the run keeps waiting while either flag is set.
    gameplay.travelRequested = 0;
    gameplay.travelActive = 1;
    frame();
    EXPECT_EQ(director.finishCode, kDirectorRunning);

    vendrel::test::LogCapture log;
    // Both flags cleared while the current town is still the old one means the travel failed,
    // which fails the run.
    gameplay.travelActive = 0; // the travel was cancelled: still in the old town
    frame();
    EXPECT_EQ(director.finishCode, kDirectorFailed);
    EXPECT_TRUE(log.hasError("Director: could not travel to the town of shot 'harbour'")) << log.all();
    const float clock = director.shotClock;
    frame();
    // A failed run stops advancing: the shot clock no longer moves.
    EXPECT_EQ(director.shotClock, clock) << "a failed run does nothing more";
}

TEST_F(DirectorModeTest, TravelThatLandsInTheShotsTownSettlesAgain)
{
    director.launch.sequencePath = "preview.json";
    Shot away = stillShot("harbour");
    away.town = shared::TownId::StormTown;
    director.sequence.shots = {away};
    // Settling is skipped for the sequence, yet landing in the shot's town after a travel settles
    // anyway.
    director.skipSettle = true;
    frame();
    ASSERT_EQ(director.state, DirectorState::Travel);
    gameplay.travelRequested = 0;
    // The request is done and the game reports the shot's town as current.
    gameplay.currentTown = shared::TownId::StormTown;
    frame();
    EXPECT_EQ(director.state, DirectorState::Settle) << "a travel always settles";
}

TEST_F(DirectorModeTest, NpcsAndTheBossAreParkedEveryFrameWhenTheSequenceHidesThem)
{
    director.launch.sequencePath = "preview.json";
    // With NPCs hidden, every entity with an NpcIdentity and the boss are moved to y -500, keeping
    // their x and z.
    director.sequence.npcs = false;
    director.sequence.shots = {stillShot("a")};
    const uint32_t merchant = registry.createEntity();
    registry.addComponent(merchant, ecs::Transform{{4.0f, 0.0f, 4.0f}, {}, {1.0f, 1.0f, 1.0f}});
    registry.addComponent(merchant, npc::NpcIdentity{});
    gameplay.bossEntity = registry.createEntity();
    registry.addComponent(gameplay.bossEntity, ecs::Transform{});
    frame();
    EXPECT_EQ(registry.getComponent<ecs::Transform>(merchant).position.y, -500.0f);
    EXPECT_EQ(registry.getComponent<ecs::Transform>(merchant).position.x, 4.0f);
    EXPECT_EQ(registry.getComponent<ecs::Transform>(gameplay.bossEntity).position.y, -500.0f);

    // Parking runs on every frame, so an NPC created after the first frame is also moved down.
    const uint32_t later = registry.createEntity(); // spawned after a travel
    registry.addComponent(later, ecs::Transform{});
    registry.addComponent(later, npc::NpcIdentity{});
    frame();
    EXPECT_EQ(registry.getComponent<ecs::Transform>(later).position.y, -500.0f);
}

TEST_F(DirectorModeTest, RunStartAppliesTheSequenceLookOnce)
{
    director.launch.sequencePath = "preview.json";
    // The look taken from the sequence: no player aura, colour grade preset 3, collider outlines
    // off.
    director.sequence.playerAura = false;
    director.sequence.colorGradePreset = 3;
    director.sequence.shots = {stillShot("a")};
    frame();
    EXPECT_EQ(gameplay.auraRingDiameter, 0.0f);
    EXPECT_EQ(gameplay.auraGlowTuning.particlesPerFrame, 0.0f);
    EXPECT_EQ(renderer.colorGradePresetIndex, 3);
    EXPECT_EQ(gameplay.colliderOutlinesVisible, 0);

    // Changes made after the start survive the next frame, since the look is applied at the run's
    // start only.
    renderer.colorGradePresetIndex = 1;
    gameplay.colliderOutlinesVisible = 1;
    frame();
    EXPECT_EQ(renderer.colorGradePresetIndex, 1) << "applied at the start only";
    EXPECT_EQ(gameplay.colliderOutlinesVisible, 1);
}

TEST_F(DirectorModeTest, FrameTimeIsTheClampedStepOrOneSubFrameScaledOnceThePrerollIsOver)
{
    Shot slow = stillShot("slow");
    slow.timeScale = 0.5f;
    director.sequence.shots = {slow};
    director.sequence.output.fps = 60;
    // At 60 fps with 4 sub-frames, one sub-frame is 1/240 s.
    director.sequence.output.subframes = 4;
    struct Case {
        DirectorState state;
        float shotClock;
        bool output;
        float expected;
    };
    // Read with a 0.05 s real step: settling or scouting returns 0.05; a preview rolling at clock
    // 0.5 scales it by the shot's 0.5 time scale to 0.025; a preroll (negative clock) is never
    // scaled; a recording returns one sub-frame, 1/240 s in preroll and 0.5/240 s once the clock
    // reaches 0. A recording that is settling still returns the real 0.05 s.
    const Case cases[] = {
        {DirectorState::Settle, 0.5f, true, 0.05f},          {DirectorState::Scout, 0.5f, false, 0.05f},
        {DirectorState::Rolling, -0.1f, false, 0.05f},        {DirectorState::Rolling, 0.5f, false, 0.025f},
        {DirectorState::Rolling, -0.1f, true, 1.0f / 240.0f}, {DirectorState::Rolling, 0.0f, true, 0.5f / 240.0f},
    };
    for (const Case& c : cases) {
        director.launch.sequencePath = "s.json";
        // An empty output path makes the run a preview; any output path makes it a recording.
        director.launch.outputPath = c.output ? "out.mp4" : "";
        director.state = c.state;
        director.shotClock = c.shotClock;
        EXPECT_FLOAT_EQ(director.handOffFrame(0.05f, window), c.expected)
            << static_cast<int>(c.state) << " at " << c.shotClock;
        // The real step is kept as it came, whatever step the game is given.
        EXPECT_EQ(director.realDt, 0.05f);
    }
}

TEST_F(DirectorModeTest, RingHerdOfFourStandsOnTheAxesAroundItsCentre)
{
    director.launch.sequencePath = "preview.json";
    Shot shot = stillShot("herd");
    HerdSpec ring;
    // Four animals on a ring of radius 5 around (10, 0, 20), each facing a target at the centre.
    ring.count = 4;
    ring.spread = 5.0f;
    ring.ring = true;
    ring.center = {10.0f, 0.0f, 20.0f};
    ring.chargeTo = ring.center;
    HerdSpec single;
    single.count = 1;
    single.spread = 4.0f;
    single.center = {0.0f, 0.0f, 0.0f};
    single.chargeTo = {0.0f, 0.0f, -30.0f};
    // Herds are placed in list order, so entries 0 to 3 are the ring and entry 4 is the lone
    // animal.
    shot.herds = std::vector<HerdSpec>{ring, single};
    director.sequence.shots = {shot};
    frame();
    ASSERT_EQ(director.herdExtras.size(), 5u);
    // Ring animals go in quarter turns starting on +X: (15, 20), (10, 25), (5, 20), (10, 15) in x
    // and z; each stands at y 0.4 though the centre's y is 0.
    const Vec3 expected[] = {{15.0f, 0.4f, 20.0f}, {10.0f, 0.4f, 25.0f}, {5.0f, 0.4f, 20.0f}, {10.0f, 0.4f, 15.0f}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 p = registry.getComponent<ecs::Transform>(director.herdExtras[i].entity).position;
        EXPECT_NEAR(p.x, expected[i].x, 1e-4f) << i;
        EXPECT_EQ(p.y, 0.4f);
        EXPECT_NEAR(p.z, expected[i].z, 1e-4f) << i;
    }
    const Vec3 lone = registry.getComponent<ecs::Transform>(director.herdExtras[4].entity).position;
    // The lone animal of a herd that is not a ring stands at 4 * sqrt(0.5), about 2.83 m, along +X
    // and at z 0.
    EXPECT_NEAR(lone.x, 4.0f * std::sqrt(0.5f), 1e-5f) << "one animal: on the +X side at 0.707 of the spread";
    EXPECT_NEAR(lone.z, 0.0f, 1e-5f);
    // When a ring charges to its own centre, each target is pushed out along the animal's
    // direction by 0.45 of the spread: 10 + 0.45 * 5 = 12.25.
    EXPECT_EQ(director.herdExtras[0].target.x, 10.0f + 0.45f * 5.0f);
}

TEST_F(DirectorModeTest, HerdChargesWhileRollingAndBurnsWhenAnArrowReachesIt)
{
    director.launch.sequencePath = "preview.json";
    director.skipSettle = true;
    Shot shot = stillShot("charge", 100.0f);
    HerdSpec herd;
    herd.count = 1;
    herd.spread = 0.0f;
    herd.center = {0.0f, 0.0f, 0.0f};
    herd.chargeTo = {0.0f, 0.0f, 10.0f};
    // At 4 m/s and 0.5 s steps each rolling frame moves the animal 2 m toward z 10; the first
    // frame already takes a step, so two frames reach z 4.
    herd.speed = 4.0f;
    shot.herds = std::vector<HerdSpec>{herd};
    director.sequence.shots = {shot};
    frame(0.5f);
    ASSERT_EQ(director.herdExtras.size(), 1u);
    const uint32_t animal = director.herdExtras[0].entity;
    frame(0.5f);
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(animal).position.z, 4.0f, 1e-4f) << "two steps of 2 m";
    for (int i = 0; i < 10; ++i) {
        frame(0.5f);
    }
    // Twelve steps of 2 m would overshoot z 10; the animal stops near its target instead.
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(animal).position.z, 10.0f, 0.5f);

    struct Case {
        float arrowHeight;
        bool reaches;
    };
    // The arrow is placed straight above the animal: 2.5 m up misses, 1.5 m up reaches it.
    for (const Case c : {Case{2.5f, false}, Case{1.5f, true}}) {
        const Vec3 at = registry.getComponent<ecs::Transform>(animal).position;
        const uint32_t arrow = registry.createEntity();
        registry.addComponent(arrow, ecs::Transform{{at.x, at.y + c.arrowHeight, at.z}, {}, {1.0f, 1.0f, 1.0f}});
        registry.addComponent(arrow, systems::combat::ArrowComponent{});
        const size_t flames = fireParticles.size();
        // A zero step keeps the animal in place while the hit is checked.
        frame(0.0f);
        EXPECT_EQ(registry.isAlive(animal), !c.reaches) << c.arrowHeight;
        EXPECT_EQ(director.herdExtras.empty(), c.reaches);
        // A hit destroys the animal, drops it from the herd list and adds fire particles.
        EXPECT_EQ(fireParticles.size() > flames, c.reaches);
        registry.destroyEntity(arrow);
    }
}

TEST_F(DirectorModeTest, ShotWithoutHerdsKeepsTheAnimalsAndAnEmptyListClearsThem)
{
    director.launch.sequencePath = "preview.json";
    director.skipSettle = true;
    // Each shot lasts 0.1 s, so every 0.2 s frame begins the next shot.
    Shot cast = stillShot("cast", 0.1f);
    HerdSpec herd;
    herd.count = 3;
    cast.herds = std::vector<HerdSpec>{herd};
    Shot keep = stillShot("keep", 0.1f);
    Shot clear = stillShot("clear", 0.1f);
    // Herds present but empty clears the animals; herds left unset keeps them, as "keep" shows.
    clear.herds = std::vector<HerdSpec>{};
    director.sequence.shots = {cast, keep, clear};
    frame(0.2f);
    ASSERT_EQ(director.herdExtras.size(), 3u);
    frame(0.2f); // "keep" begins
    EXPECT_EQ(director.herdExtras.size(), 3u);
    frame(0.2f); // "clear" begins
    EXPECT_TRUE(director.herdExtras.empty());
}

TEST_F(DirectorModeTest, CameraPathPassesTheMiddleKeyframeAtHalfTimeAndFollowsAnAnchoredPlayer)
{
    director.launch.sequencePath = "preview.json";
    Shot path = stillShot("path", 4.0f);
    // Over 4 s the keyframe times 0, 0.5 and 1 fall at 0, 2 and 4 s; every keyframe looks 10 m
    // along +Z.
    path.keyframes = {CameraKeyframe{0.0f, {0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 10.0f}, 40.0f},
                      CameraKeyframe{0.5f, {10.0f, 2.0f, 0.0f}, {10.0f, 2.0f, 10.0f}, 50.0f},
                      CameraKeyframe{1.0f, {20.0f, 5.0f, 0.0f}, {20.0f, 5.0f, 10.0f}, 60.0f}};
    const ecs::Transform& camera = registry.getComponent<ecs::Transform>(targets.cameraEntity);
    for (const Easing easing : {Easing::Linear, Easing::EaseInOut}) {
        director.sequence.shots = {path};
        director.sequence.shots[0].easing = easing;
        director.shotIndex = 0;
        // Clock 2 of 4 is the middle keyframe's time, which both easings pass exactly: x 10, y 2,
        // 50 degrees.
        director.shotClock = 2.0f;
        director.applyShotFrame(targets);
        EXPECT_NEAR(camera.position.x, 10.0f, 1e-4f) << static_cast<int>(easing);
        EXPECT_NEAR(camera.position.y, 2.0f, 1e-4f);
        EXPECT_NEAR(renderer.fieldOfViewDegrees, 50.0f, 1e-4f);
        EXPECT_NEAR(camera.rotation.y, 1.5707964f, 1e-5f) << "looking along +Z";
    }
    // Clock 0.4 is a tenth of the way; ease-in-out has moved less than linear at that point.
    director.shotClock = 0.4f;
    director.applyShotFrame(targets);
    const float easedEarly = camera.position.x;
    director.sequence.shots[0].easing = Easing::Linear;
    director.applyShotFrame(targets);
    EXPECT_LT(easedEarly, camera.position.x) << "ease-in-out moves slowest at the start";

    Shot still = stillShot("still", 4.0f);
    still.anchorPlayer = true;
    still.heading = 90.0f;
    // An anchored shot's keyframe is an offset from the player, turned by the heading: (1, 2, 0)
    // turned by 90 degrees is (0, 2, 1), added to the player's (8, 0.4, 5) gives (8, 2.4, 6).
    still.keyframes = {CameraKeyframe{0.0f, {1.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 10.0f}, 45.0f}};
    director.sequence.shots = {still};
    for (const float t : {0.0f, 1.5f, 4.0f}) {
        director.shotClock = t;
        director.applyShotFrame(targets);
        EXPECT_NEAR(camera.position.x, 8.0f, 1e-4f) << "one keyframe holds still, turned by the heading";
        EXPECT_NEAR(camera.position.y, 2.4f, 1e-4f);
        EXPECT_NEAR(camera.position.z, 6.0f, 1e-4f);
    }
}

TEST(DirectorLightningTest, FlashFollowsTheTwoFlashCurve)
{
    // One strike at 2 s; the flash peaks at 1 at the strike and is 0 before it.
    const float strikes[] = {2.0f};
    struct Case {
        float t;
        float flash;
        float tolerance;
    };
    // Read from the strike: 0.5 at 0.06 s, falling to about 0 just before 0.12 s, a second flash
    // of 0.6 just after, 0.45 at 0.17 s, 0.3 at 0.22 s and dark again by 0.321 s.
    const Case cases[] = {
        {1.99f, 0.0f, 0.0f},  {2.0f, 1.0f, 1e-6f},   {2.06f, 0.5f, 1e-3f},  {2.119f, 0.0f, 0.01f},
        {2.121f, 0.6f, 0.01f}, {2.17f, 0.45f, 1e-3f}, {2.22f, 0.3f, 1e-3f},  {2.321f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(lightningFlashAt(strikes, c.t), c.flash, c.tolerance) << c.t;
    }
    const float two[] = {2.0f, 2.1f};
    // At 2.13 s the second strike is 0.03 s old, halfway between 1 at its strike and 0.5 at 0.06
    // s, so 0.75; that beats the first strike's second flash.
    EXPECT_NEAR(lightningFlashAt(two, 2.13f), 0.75f, 1e-3f) << "the brightest strike wins";
}

TEST_F(DirectorModeTest, ShotLightningReachesTheSnapshotOnlyInStormyTownsAndOnlyWithAnOverride)
{
    director.launch.sequencePath = "preview.json";
    director.skipSettle = true;
    Shot storm = stillShot("storm", 10.0f);
    storm.lightningAt = {0.0f};
    director.sequence.shots = {storm};
    // The active town theme is global, so it is saved here and restored at the end of the test.
    const auto saved = config::g_activeTownTheme;
    config::g_activeTownTheme.maxWeatherIntensity = 1.0f;
    // Without a weather override on the shot, the flash written here is left alone.
    environment.lightningFlash = 0.7f;
    frame(0.0f);
    EXPECT_EQ(environment.lightningFlash, 0.7f) << "no override yet: the environment runs on its own";

    director.sequence.shots[0].weather = 0.9f;
    // Clock 0.06 after a strike at 0 gives a flash of 0.5; with weather 0.9 it reaches the
    // environment and its state.
    director.shotClock = 0.06f;
    frame(0.0f);
    EXPECT_NEAR(environment.lightningFlash, 0.5f, 1e-3f);
    EXPECT_NEAR(environment.state.lightningFlash, 0.5f, 1e-3f);
    EXPECT_EQ(environment.weatherIntensity, 0.9f);

    // A theme whose maximum weather is 0.5 limits the state's weather to 0.5 and keeps the flash
    // out of the state, while the environment's own flash is still written.
    config::g_activeTownTheme.maxWeatherIntensity = 0.5f;
    director.shotClock = 0.06f;
    frame(0.0f);
    EXPECT_NEAR(environment.lightningFlash, 0.5f, 1e-3f) << "the running flash is still written";
    EXPECT_EQ(environment.state.lightningFlash, 0.0f);
    EXPECT_EQ(environment.state.weatherIntensity, 0.5f);
    config::g_activeTownTheme = saved;
}

TEST_F(DirectorModeTest, TimeOfDayCarriesOverAndMovesLinearlyTowardItsTarget)
{
    director.launch.sequencePath = "preview.json";
    director.skipSettle = true;
    Shot dusk = stillShot("dusk", 10.0f);
    dusk.timeOfDay = 0.8f;
    dusk.timeOfDayTo = 1.0f;
    director.sequence.shots = {dusk, stillShot("after", 10.0f)};
    frame(0.0f);
    // Halfway through a 10 s shot the time of day is halfway from 0.8 to 1.0: 0.9.
    director.shotClock = 5.0f;
    frame(0.0f);
    EXPECT_NEAR(environment.timeOfDay, 0.9f, 1e-5f);
    // The next shot sets no time of day, so the last override stays in force.
    director.beginShot(targets, 1);
    frame(0.0f);
    EXPECT_NEAR(environment.timeOfDay, 0.9f, 1e-5f) << "the last override stays";
}

TEST_F(DirectorModeTest, CueFiresOnceAndHoldsItsKeyForItsHold)
{
    director.launch.sequencePath = "preview.json";
    director.skipSettle = true;
    Shot shot = stillShot("cue", 10.0f);
    ShotCue shoot;
    shoot.at = 1.0f;
    shoot.hold = 0.0f;
    // Key 246 with no hold is pressed for one frame; its face of 90 degrees turns the player.
    shoot.key = 246;
    shoot.face = 90.0f;
    ShotCue run;
    run.at = 1.0f;
    run.hold = 0.5f;
    run.key = platform::kKeyShift;
    // The Shift cue also sends the player walking to (3, 0, 4) and holds Shift for 0.5 s.
    run.hasMoveTo = true;
    run.moveTo = {3.0f, 0.0f, 4.0f};
    shot.cues = {shoot, run};
    director.sequence.shots = {shot};
    frame(0.0f);
    director.shotClock = 0.9f;
    frame(0.2f); // clock 0.9: nothing yet
    EXPECT_EQ(director.gameInput.keys[246], 0);
    frame(0.2f); // clock 1.1: both fire
    EXPECT_EQ(director.gameInput.keys[246], 1);
    EXPECT_EQ(director.gameInput.keys[platform::kKeyShift], 1);
    EXPECT_EQ(gameplay.walkingToDestination, 1);
    EXPECT_EQ(gameplay.moveDestination, (Vec3{3.0f, 0.0f, 4.0f}));
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(gameplay.playerEntity).rotation.y, 1.5707964f, 1e-5f);
    // Clearing the walk flag shows whether the cue fires a second time.
    gameplay.walkingToDestination = 0;
    frame(0.2f); // clock 1.3: the shoot key was held for its one frame
    EXPECT_EQ(director.gameInput.keys[246], 0);
    EXPECT_EQ(director.gameInput.keys[platform::kKeyShift], 1);
    EXPECT_EQ(gameplay.walkingToDestination, 0) << "a cue acts only once";
    // Past 1.0 + 0.5 s the Shift hold is over and the key is released.
    director.shotClock = 1.6f;
    frame(0.2f);
    EXPECT_EQ(director.gameInput.keys[platform::kKeyShift], 0);
}

// Recording

TEST_F(DirectorModeTest, SixtyFpsFourSubFramesTwoSecondsRecordExactly480SubFrames)
{
    Sequence sequence;
    sequence.output.width = 8;
    sequence.output.height = 4;
    // 60 fps with 4 sub-frames: 240 game frames per second of output.
    sequence.output.fps = 60;
    sequence.output.subframes = 4;
    sequence.settleSeconds = 0.0f;
    Shot shot = stillShot("two", 2.0f);
    // Half a second of preroll renders 0.5 * 240 = 120 sub-frames that are not captured; the 2 s
    // shot then captures 2 * 240 = 480.
    shot.preroll = 0.5f;
    sequence.shots = {shot};
    record(sequence);
    vendrel::test::LogCapture log;

    int frames = 0;
    int captured = 0;
    // The 2000 frame cap ends the loop if the run never finishes; the body repeats `frame()` so
    // `captureFrame` can be counted between update and present.
    while (director.finishCode == kDirectorRunning && frames < 2000) {
        director.handOffFrame(1.0f / 60.0f, window);
        director.update(targets);
        captured += director.captureFrame ? 1 : 0;
        device.resize(gameplay.renderSizeOverride.width, gameplay.renderSizeOverride.height);
        device.present();
        director.flushRecording();
        ++frames;
    }
    EXPECT_EQ(director.finishCode, kDirectorFinished);
    EXPECT_EQ(captured, 480);
    // One settle frame, then 120 preroll and 480 recorded sub-frames: 601 frames.
    EXPECT_EQ(frames, 1 + 120 + 480) << "one settle frame, 120 preroll sub-frames, 480 recorded";
    EXPECT_EQ(sink->frames.size(), 120u) << "480 sub-frames in groups of 4";
    EXPECT_TRUE(sink->closed);
    // 480 sub-frames blend into 120 output frames of 8 * 4 pixels at 4 bytes each, 128 bytes.
    EXPECT_EQ(sink->frames.front().size(), 8u * 4u * 4u);
    EXPECT_TRUE(log.hasInfo("Director: rendering 2.000000s to " + director.launch.outputPath)) << log.all();
    EXPECT_TRUE(log.hasInfo("Director: wrote " + director.launch.outputPath));
    ASSERT_FALSE(sink->arguments.empty());
    EXPECT_EQ(sink->arguments.front(), "ffmpeg");
}

TEST_F(DirectorModeTest, OutputPathWithAQuoteALeadingDashOrAColonReachesFfmpegAsOneFileArgument)
{
    struct Case {
        std::string outputPath;
        std::string argument;
    };
    // Every path reaches the encoder prefixed with "file:", so a leading dash, a bare "-" or a
    // protocol-like name is read as a file name.
    const Case cases[] = {
        {dir + "/it's here.mp4", "file:" + dir + "/it's here.mp4"},
        {"-y.mp4", "file:-y.mp4"},
        {"-", "file:-"},
        {"pipe:1.ts", "file:pipe:1.ts"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(startedRecording(OutputFormat{}, sink, c.outputPath)) << c.outputPath;
        ASSERT_FALSE(sink->arguments.empty());
        EXPECT_EQ(sink->arguments.back(), c.argument);
        // The path appears exactly once, as the last argument.
        EXPECT_EQ(std::count(sink->arguments.begin(), sink->arguments.end(), c.argument), 1) << c.outputPath;
    }
}

TEST_F(DirectorModeTest, RecordingFailsAtStartWhenFramesCannotBeReadOrFfmpegCannotStart)
{
    record(Sequence{});
    director.sequence.shots = {stillShot("a")};
    // A device that cannot read frames back fails the run at its start.
    device.canRead = false;
    vendrel::test::LogCapture log;
    frame();
    EXPECT_EQ(director.finishCode, kDirectorFailed);
    EXPECT_TRUE(log.hasError("Director: this graphics backend cannot read frames back; render on macOS"));

    DirectorMode other;
    other.launch = director.launch;
    other.sequence = director.sequence;
    device.canRead = true;
    // A factory that returns no sink stands for an encoder that would not start.
    other.startFrameSink = [](const std::vector<std::string>&) { return std::unique_ptr<IFrameSink>(); };
    EXPECT_FALSE(other.startRecording(targets));
    EXPECT_EQ(other.finishCode, kDirectorFailed);
    EXPECT_TRUE(log.hasError("Director: could not start ffmpeg"));
}

// Sub-frames of an output frame carry the values 10, 60, 120, 250 in turn; the shutter decides which
// of them are blended into the output frame.
TEST_F(DirectorModeTest, ShutterBlendsOnlyTheLastSubFramesOfEachGroup)
{
    struct Case {
        float shutterDegrees;
        int firstBlended;
    };
    // Each 2 x 2 sub-frame is 16 bytes of one value; the shutter angle picks which of the four are
    // blended.
    const uint8_t values[] = {10, 60, 120, 250};
    // 180 degrees blends the last 2 of 4 sub-frames, 360 all 4 and 0 only the last one.
    for (const Case c : {Case{180.0f, 2}, Case{360.0f, 0}, Case{0.0f, 3}}) {
        OutputFormat output = format(2, 2);
        output.subframes = 4;
        output.shutterDegrees = c.shutterDegrees;
        auto log = std::make_shared<test::SinkLog>();
        const std::unique_ptr<DirectorMode> run = startedRecording(output, log);
        ASSERT_TRUE(run);
        // The expected output is built with the same ShutterBlend over the chosen sub-frames.
        ShutterBlend expected;
        for (int i = 0; i < 4; ++i) {
            std::vector<uint8_t> pixels(16, values[i]);
            if (i >= c.firstBlended) {
                expected.add(pixels.data(), pixels.size());
                ++expected.count;
            }
            run->captureFrame = true;
            run->readPresentedFrame(rhi::PresentedFramePixels{pixels.data(), 2, 2});
        }
        std::vector<uint8_t> blended;
        expected.resolveInto(blended);
        ASSERT_EQ(log->frames.size(), 1u) << c.shutterDegrees;
        EXPECT_EQ(log->frames[0], blended) << c.shutterDegrees;
    }
}

TEST_F(DirectorModeTest, FadedFramesAreDimmedAndBrightnessAboveOneLeavesThemUnchanged)
{
    struct Case {
        float brightness;
        uint8_t written;
    };
    // 200 at brightness 0.5 becomes 100 in every channel, alpha included; brightness 1 or 2 writes
    // 200, since nothing is brightened; 0 writes black.
    for (const Case c : {Case{0.5f, 100}, Case{1.0f, 200}, Case{2.0f, 200}, Case{0.0f, 0}}) {
        auto log = std::make_shared<test::SinkLog>();
        const std::unique_ptr<DirectorMode> run = startedRecording(format(2, 2), log);
        ASSERT_TRUE(run);
        std::vector<uint8_t> pixels(16, 200);
        run->frameBrightness = c.brightness;
        run->captureFrame = true;
        run->readPresentedFrame(rhi::PresentedFramePixels{pixels.data(), 2, 2});
        ASSERT_EQ(log->frames.size(), 1u);
        EXPECT_EQ(log->frames[0], std::vector<uint8_t>(16, c.written)) << c.brightness << ", alpha included";
    }
}

// An 8 x 2 recording: only a frame of exactly that size reaches an open pipe; no pipe, another width or
// height, or a short write ends the run.
TEST_F(DirectorModeTest, OnlyAFrameOfTheRecordedSizeIsWrittenToAnOpenPipe)
{
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t height;
        bool pipeOpen;
        int acceptWrites;
        bool written;
    };
    // An acceptWrites of -1 accepts every write; 0 makes the write come up short.
    const Case cases[] = {
        {"no pipe", 8, 2, false, -1, false},
        {"width differs", 6, 2, true, -1, false},
        {"height differs", 8, 3, true, -1, false},
        {"short write", 8, 2, true, 0, false},
        {"matching frame", 8, 2, true, -1, true},
    };
    for (const Case& c : cases) {
        auto log = std::make_shared<test::SinkLog>();
        log->acceptWrites = c.acceptWrites;
        const std::unique_ptr<DirectorMode> run = startedRecording(format(8, 2), log);
        ASSERT_TRUE(run) << c.name;
        if (!c.pipeOpen) {
            // Dropping the pipe leaves a started run with nothing to write into.
            run->encoder.pipe.reset();
        }
        vendrel::test::LogCapture logged;
        std::vector<uint8_t> pixels(uint64_t{c.width} * c.height * 4, 9);
        run->captureFrame = true;
        run->readPresentedFrame(rhi::PresentedFramePixels{pixels.data(), c.width, c.height});
        if (c.written) {
            EXPECT_EQ(run->finishCode, kDirectorRunning) << c.name;
            ASSERT_EQ(log->frames.size(), 1u) << c.name;
            EXPECT_EQ(log->frames[0], pixels) << c.name;
            EXPECT_EQ(logged.count("Director: "), 0) << logged.all();
            continue;
        }
        EXPECT_EQ(run->finishCode, kDirectorFailed) << c.name;
        EXPECT_TRUE(logged.hasError("Director: ffmpeg stopped accepting frames")) << c.name << logged.all();
        // Each failure is reported once, with no other director message.
        EXPECT_EQ(logged.count("Director: "), 1) << logged.all();
        // A short write may leave part of a frame in the log, so only the other cases require it
        // to be empty.
        if (c.acceptWrites < 0) {
            EXPECT_TRUE(log->frames.empty()) << c.name;
        }

        // With the failure undone and no capture asked for, a frame of any size is ignored.
        run->finishCode = kDirectorRunning;
        run->captureFrame = false;
        run->readPresentedFrame(rhi::PresentedFramePixels{pixels.data(), c.width, c.height});
        EXPECT_EQ(run->finishCode, kDirectorRunning) << c.name << ": frames not asked for are ignored";
    }
}

TEST_F(DirectorModeTest, FfmpegFailingAtTheEndFailsTheRunAndStillRemovesTheTitleFiles)
{
    Sequence sequence;
    sequence.output.width = 2;
    sequence.output.height = 2;
    Shot shot = stillShot("titled", 1.0f);
    TitleSpec title;
    title.text = "Quoravel";
    shot.titles = {title};
    sequence.shots = {shot};
    record(sequence);
    // The sink reports a failed close, as an encoder failing at the end would.
    sink->closeResult = false;
    director.skipSettle = true;
    vendrel::test::LogCapture log;
    frame();
    ASSERT_EQ(director.titleFiles.size(), 1u);
    const std::string titleFile = director.titleFiles[0];
    EXPECT_TRUE(std::filesystem::exists(titleFile));
    // The loop is capped at 100 frames in case the run never finishes.
    for (int i = 0; i < 100 && director.finishCode == kDirectorRunning; ++i) {
        device.resize(2, 2);
        frame();
    }
    EXPECT_EQ(director.finishCode, kDirectorFailed);
    EXPECT_TRUE(log.hasError("Director: ffmpeg failed to write " + director.launch.outputPath)) << log.all();
    // The title file is removed even though the run failed.
    EXPECT_FALSE(std::filesystem::exists(titleFile));
    EXPECT_TRUE(director.titleFiles.empty());
}

// A stand-in for ffmpeg on PATH: a shell script that runs `body` with the output path in $out.
class FakeFfmpeg {
public:
    // Keeps the current PATH to restore later; an unset PATH is kept as empty.
    FakeFfmpeg(const std::string& dir, const std::string& body) : previousPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        std::filesystem::create_directories(dir + "/bin");
        const std::string program = dir + "/bin/ffmpeg";
        // The last argument names the output as ffmpeg's file protocol: "file:" + path.
        writeWhole(program, "#!/bin/sh\nfor out in \"$@\"; do :; done\nout=${out#file:}\n" + body + "\n");
        // Full owner permissions make the script executable.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        ::setenv("PATH", (dir + "/bin:" + previousPath).c_str(), 1);
    }
    // Restores the PATH it found; copying is deleted so it is restored only once.
    ~FakeFfmpeg() { ::setenv("PATH", previousPath.c_str(), 1); }
    FakeFfmpeg(const FakeFfmpeg&) = delete;
    FakeFfmpeg& operator=(const FakeFfmpeg&) = delete;

private:
    std::string previousPath;
};

// The output path is one argument of a process started without a shell: quotes, spaces and a leading
// "-" reach the encoder unchanged and the video appears under exactly that name.
TEST_F(DirectorModeTest, ProcessRecordingWritesTheVideoUnderTheExactOutputName)
{
    // The script copies its standard input, the frame pipe, into the named file.
    const FakeFfmpeg ffmpeg(dir, R"(cat > "$out")");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The names are relative, so the working folder moves into the temporary folder.
    std::filesystem::current_path(dir);
    // Each name holds characters a shell would act on: quotes, a command substitution, a leading
    // dash, a colon. If any shell expanded the first one, a file named by the touch command would
    // appear.
    for (const std::string name : {"it's a \"take\" $(touch pwned).mp4", "-y.mp4", "take:2.mp4"}) {
        const std::unique_ptr<DirectorMode> run = startedRecording(format(2, 2), nullptr, name);
        ASSERT_TRUE(run) << name;
        std::vector<uint8_t> pixels(16, 77);
        run->captureFrame = true;
        run->readPresentedFrame(rhi::PresentedFramePixels{pixels.data(), 2, 2});
        // Asking for a flush here ends the recording, which closes the pipe so the script finishes
        // writing.
        run->flushRequested = true;
        run->flushRecording();
        EXPECT_EQ(run->finishCode, kDirectorFinished) << name;
        EXPECT_EQ(readWhole(name), std::string(16, static_cast<char>(77))) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("pwned")) << "no shell ever read the name";
    std::filesystem::current_path(previous);
}

// The real encoder: names ffmpeg would read as a protocol ("take:" is none it knows and fails, "pipe:1"
// writes to standard output) become files of exactly that name.
TEST_F(DirectorModeTest, RealFfmpegWritesProtocolLookingOutputNamesAsFiles)
{
    // Skipped when no ffmpeg is found on PATH.
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not on PATH";
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (const std::string name : {"take:2.mp4", "pipe:1.ts"}) {
        const std::unique_ptr<DirectorMode> run = startedRecording(format(16, 16), nullptr, name);
        ASSERT_TRUE(run) << name;
        // 16 x 16 pixels at 4 bytes each.
        std::vector<uint8_t> pixels(16 * 16 * 4, 90);
        run->captureFrame = true;
        run->readPresentedFrame(rhi::PresentedFramePixels{pixels.data(), 16, 16});
        run->flushRequested = true;
        run->flushRecording();
        EXPECT_EQ(run->finishCode, kDirectorFinished) << name;
        std::error_code missing;
        EXPECT_GT(std::filesystem::file_size(name, missing), 0u) << name;
    }
    std::filesystem::current_path(previous);
}

TEST_F(DirectorModeTest, DeadFfmpegEndsTheRunWithStoppedAcceptingFrames)
{
    // The script exits at once without reading, so the pipe has no reader.
    const FakeFfmpeg ffmpeg(dir, "exit 0");
    const std::unique_ptr<DirectorMode> run = startedRecording(format(64, 64), nullptr);
    ASSERT_TRUE(run);
    vendrel::test::LogCapture log;
    // 64 x 64 pixels at 4 bytes is 16384 bytes per frame.
    std::vector<uint8_t> pixels(64 * 64 * 4, 5);
    // Frames go into the pipe until the process has gone; then a write comes up short.
    for (int i = 0; i < 400 && run->finishCode == kDirectorRunning; ++i) {
        run->captureFrame = true;
        // At most 400 tries 5 ms apart, about 2 s, for a write to come up short.
        run->readPresentedFrame(rhi::PresentedFramePixels{pixels.data(), 64, 64});
        ::usleep(5000);
    }
    EXPECT_EQ(run->finishCode, kDirectorFailed);
    EXPECT_TRUE(log.hasError("Director: ffmpeg stopped accepting frames")) << log.all();
}

TEST_F(DirectorModeTest, JobPastTheLastSliceFinishesAtOnce)
{
    director.sequence.shots = {stillShot("only")};
    // One shot split across three jobs: job 2 is given nothing, so it finishes as soon as its
    // share is picked.
    director.launch.jobs = 3;
    director.launch.job = 2;
    director.keepOnlyThisClientsJob();
    EXPECT_EQ(director.finishCode, kDirectorFinished);
}

} // namespace
} // namespace vendrel::quoravel::director
