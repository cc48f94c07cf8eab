/*
 * Runs the director at run time. At start-up, readLaunchRequestAndSequence fills the launch
 * request and loads the sequence. For a recording it also writes the soundtrack files and, when
 * there are several jobs, cuts the sequence down to this process's slice. Each frame, handOffFrame
 * stores the clamped step and the window input and returns the step the world advances by. update
 * then starts the run on its first call, runs the step for the current DirectorState, parks NPCs
 * and steps the herds. Once finishCode leaves kDirectorRunning, update does nothing more.
 */
#include "game/director/DirectorMode.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/ecs/View.h"
#include "engine/renderer/ForwardRenderer.h"
#include "game/director/DirectorModeDetail.h"
#include "game/director/JobSlicing.h"
#include "game/director/SequenceReader.h"
#include "game/director/Soundtrack.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel::director {

using core::Logger;
using core::LogLevel;

namespace {

// Parked NPCs stand this far below the ground, out of every shot.
constexpr float kParkedNpcY = -500.0f;

} // namespace

void DirectorMode::readLaunchRequestAndSequence(const std::function<const char*(const char*)>& lookup)
{
    // An empty sequencePath ends start-up here, which leaves either a scouting-only run or an
    // inactive director.
    launch = readLaunchRequest(lookup);
    if (launch.sequencePath.empty()) {
        return;
    }
    SequenceLoadResult loaded = loadSequenceFile(launch.sequencePath);
    if (!loaded.ok) {
        Logger::log(LogLevel::Error, "Director: " + launch.sequencePath + ": " + loaded.error);
        // A preview or scouting run goes on without shots; a recording cannot.
        if (!launch.outputPath.empty()) {
            // A failed load with no output path leaves finishCode running, so a scouting run still
            // starts, with an empty sequence and so no shots.
            finishCode = kDirectorFailed;
        }
        return;
    }
    sequence = std::move(loaded.sequence);
    // Soundtrack files and job slicing only serve a recording, so a preview stops here.
    if (launch.outputPath.empty()) {
        return;
    }
    writeSoundtrackFiles(sequence, launch);
    if (launch.jobs > 1) {
        keepOnlyThisClientsJob();
    }
}

void DirectorMode::keepOnlyThisClientsJob()
{
    // A process whose slice is empty has nothing to render and ends at its first frame, successfully.
    if (!director::keepOnlyThisClientsJob(sequence, launch.jobs, launch.job)) {
        finishCode = kDirectorFinished;
    }
}

float DirectorMode::handOffFrame(float clampedDt, const platform::InputState& windowInput)
{
    // realDt keeps the unscaled step for scouting, settling and preview shot clocks. gameDt falls
    // back to the same value outside Rolling.
    realDt = clampedDt;
    directorInput = windowInput;
    gameDt = clampedDt;
    if (state == DirectorState::Rolling && shotIndex < sequence.shots.size()) {
        // During preroll (negative shotClock) the shot's timeScale is not applied yet.
        const float scale = shotClock < 0.0f ? 1.0f : sequence.shots[shotIndex].timeScale;
        if (recording()) {
            // One rendered sub-frame per frame, whatever the wall clock does.
            const int32_t perSecond = sequence.output.fps * sequence.output.subframes;
            // A fixed step per sub-frame: fps 30 with 4 subframes gives 1/120 s, and a timeScale
            // of 0.5 makes it 1/240 s. A perSecond of 0 gives a zero step, which freezes the
            // world.
            gameDt = (perSecond > 0 ? 1.0f / static_cast<float>(perSecond) : 0.0f) * scale;
        } else {
            gameDt = clampedDt * scale;
        }
    }
    return gameDt;
}

void DirectorMode::fail(const std::string& message)
{
    Logger::log(LogLevel::Error, "Director: " + message);
    finishCode = kDirectorFailed;
}

bool DirectorMode::pressed(int key) const
{
    const auto k = static_cast<size_t>(key);
    // True only on the frame a key goes down. previousDirectorInput is stored at the end of
    // update, so holding a key triggers once.
    return directorInput.keys[k] != 0 && previousDirectorInput.keys[k] == 0;
}

void DirectorMode::update(DirectorFrameTargets& targets)
{
    if (!active() || finishCode != kDirectorRunning) {
        return;
    }
    if (!started) {
        startRun(targets);
    }
    // The HUD is hidden again every frame, so nothing can bring it back during a run.
    targets.gameplay.hudHidden = 1;
    // Cleared each frame, so only the keys that fireCues sets this frame reach the game.
    gameInput = platform::InputState{};
    // Reset each frame. updateRolling sets it again only for recorded frames past the preroll.
    captureFrame = false;

    switch (state) {
    case DirectorState::Scout:
        scoutStep(targets);
        break;
    case DirectorState::Travel:
        travelStep(targets);
        break;
    case DirectorState::Settle:
        settleStep(targets);
        break;
    case DirectorState::Rolling:
        updateRolling(targets);
        break;
    }

    if (!sequence.npcs) {
        parkNpcs(targets);
    }
    // Herds move only while rolling, and then by the scaled game step. In every other state they
    // stand still.
    stepHerds(targets, state == DirectorState::Rolling ? gameDt : 0.0f);
    if (targets.renderer != nullptr) {
        targets.renderer->topDownMapCaptureSuppressed = state == DirectorState::Rolling;
    }
    // Stored last, so the pressed calls in the next frame's step compare against this frame's
    // keys.
    previousDirectorInput = directorInput;
}

void DirectorMode::startRun(DirectorFrameTargets& targets)
{
    // Set first, so startRun runs once per process even when startRecording fails.
    started = true;
    GameplayState& gameplay = targets.gameplay;
    gameplay.colliderOutlinesVisible = 0;
    if (!sequence.playerAura) {
        gameplay.auraGlowTuning.particlesPerFrame = 0.0f;
        gameplay.auraRingDiameter = 0.0f;
    }
    if (sequence.colorGradePreset && targets.renderer != nullptr) {
        targets.renderer->setColorGradePreset(*sequence.colorGradePreset);
    }
    if (recording() && !startRecording(targets)) {
        return; // the run has failed and ends at the next frame
    }
    // With no shots the run goes straight to scouting, starting from the current camera pose.
    if (sequence.shots.empty()) {
        state = DirectorState::Scout;
        scoutFromCamera(targets);
    } else {
        beginShot(targets, 0);
    }
}

// Scouting continues from wherever the camera stands. Without a camera transform, the last scout
// pose is kept.
void DirectorMode::scoutFromCamera(DirectorFrameTargets& targets)
{
    const ecs::Transform* camera = detail::transformOf(targets.registry, targets.cameraEntity);
    if (camera == nullptr) {
        return;
    }
    scoutPosition = camera->position;
    scoutRotation = camera->rotation;
    if (targets.renderer != nullptr) {
        scoutFov = targets.renderer->fieldOfViewDegrees;
    }
}

void DirectorMode::travelStep(DirectorFrameTargets& targets)
{
    GameplayState& gameplay = targets.gameplay;
    // Waits while the game still has a travel queued or under way.
    if (gameplay.travelRequested || gameplay.travelActive) {
        return;
    }
    const Shot& shot = sequence.shots[shotIndex];
    if (shot.town && gameplay.currentTown != *shot.town) {
        fail("could not travel to the town of shot '" + shot.name + "'");
        return;
    }
    // Makes settleStep place the player and cast the herds on its first frame in the new town.
    shotBegun = true;
    state = DirectorState::Settle;
    settleTimer = sequence.settleSeconds;
}

void DirectorMode::settleStep(DirectorFrameTargets& targets)
{
    // Holds the shot's first pose for settleSeconds of real time. shotClock does not advance here,
    // so applyShotFrame keeps showing the preroll pose.
    const Shot& shot = sequence.shots[shotIndex];
    if (shotBegun) {
        shotBegun = false;
        placePlayerAtShotStart(targets, shot);
        castHerds(targets);
    }
    applyShotFrame(targets);
    settleTimer -= realDt;
    if (settleTimer <= 0.0f) {
        // Once set, beginShot sends every later shot straight to Rolling, so a run settles only at
        // its first shot.
        skipSettle = true;
        state = DirectorState::Rolling;
        logPlayerPosition(targets);
    }
}

void DirectorMode::parkNpcs(DirectorFrameTargets& targets)
{
    // Runs every frame after the state step, so NPCs moved by the game are pushed back down each
    // time.
    ecs::View<npc::NpcIdentity, ecs::Transform>(targets.registry)
        .each([](uint32_t, npc::NpcIdentity&, ecs::Transform& transform) { transform.position.y = kParkedNpcY; });
    if (ecs::Transform* boss = detail::transformOf(targets.registry, targets.gameplay.bossEntity)) {
        boss->position.y = kParkedNpcY;
    }
}

} // namespace vendrel::quoravel::director
