#pragma once

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"
#include "game/director/FrameEncoder.h"
#include "game/director/FrameSink.h"
#include "game/director/ProcessFrameSink.h"
#include "game/director/SequenceRecords.h"
#include "game/director/ShutterBlend.h"
#include "game/network/RemoteAnimalPresentation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::rhi {
class Device;
struct PresentedFramePixels;
} // namespace vendrel::rhi
namespace vendrel::renderer {
class ForwardRenderer;
}
namespace vendrel::systems {
struct ParticleData;
struct RainSystem;
} // namespace vendrel::systems

namespace vendrel::quoravel {
struct GameplayState;
struct GameContext;
struct GameSystems;
} // namespace vendrel::quoravel

// The director at run time: plays a sequence's shots in the live world, offers a free scouting camera
// that logs keyframes, and records the presented frames into a video. One object held by the game for
// the whole process; the game shell hands it each frame's time step and input, calls update once per
// playing frame and ends the process once finishCode is set.
namespace vendrel::quoravel::director {

enum class DirectorState : int32_t {
    Scout = 0,
    Travel = 1,
    Settle = 2,
    Rolling = 3,
};

// What one director step may touch, built by the playing frame for each call.
struct DirectorFrameTargets {
    ecs::Registry& registry;
    GameplayState& gameplay;
    GameSystems& systems; // the environment's time of day, weather and lightning a shot may set
    renderer::ForwardRenderer* renderer; // null in tests
    rhi::Device* device;                 // null in tests
    uint32_t cameraEntity;
    GameContext* context;
    std::vector<systems::ParticleData>& fireParticles; // where reached herd animals burst into fire
    systems::RainSystem& rainStreaks;
};

// The animals a shot puts on stage.
struct HerdStage {
    struct Extra {
        uint32_t entity = 0;
        shared::AnimalSpecies species = shared::AnimalSpecies::Rooster;
        core::Vec3 target; // only x and z are used
        float speed = 0.0f;
        bool hit = false;
    };

    // Marks every extra an arrow has reached: within 1.6 of the point 0.8 above the animal's origin.
    static void markExtrasReachedByProjectiles(ecs::Registry& registry, std::vector<Extra>& extras);
};

// Process exit status of a finished run: 1 for a failure, else 0.
inline constexpr int32_t kDirectorRunning = 0;
inline constexpr int32_t kDirectorFinished = 1;
inline constexpr int32_t kDirectorFailed = 2;

// Key codes the director reads from the window's input.
inline constexpr int kDirectorKeyNote = 'k';
inline constexpr int kDirectorKeyReload = 'r';
inline constexpr int kDirectorKeyPlay = 'f';

// Starts the encoding process with these arguments (program first); null when it cannot start.
using FrameSinkFactory = std::function<std::unique_ptr<IFrameSink>(const std::vector<std::string>& arguments)>;

// The flash of the shot's lightning strikes at shot time t: each strike falls from 1 to 0 in 0.12 s,
// then a weaker second flash falls from 0.6 to 0 until 0.32 s; the largest over all strikes, in [0, 1].
float lightningFlashAt(std::span<const float> strikeTimes, float t);

// One keyframe as a sequence file writes it, e.g. {"position": [1.00, 2.00, 3.00], ...}.
std::string keyframeText(const core::Vec3& position, const core::Vec3& lookAt, float fovDegrees);

class DirectorMode {
public:
    DirectorMode() = default;
    ~DirectorMode() = default;
    // The presented-frame reader holds this object's address.
    DirectorMode(const DirectorMode&) = delete;
    DirectorMode& operator=(const DirectorMode&) = delete;

    // A sequence file or scouting was asked for.
    bool active() const { return !launch.sequencePath.empty() || launch.scout; }
    // Both a sequence file and an output video were asked for.
    bool recording() const { return !launch.sequencePath.empty() && !launch.outputPath.empty(); }

    // Start-up, before the graphics device exists: fills `launch` through `lookup` (the environment),
    // loads the sequence, writes the soundtrack files and cuts this job's slice.
    void readLaunchRequestAndSequence(const std::function<const char*(const char*)>& lookup);

    // The frame hand-off: keeps the clamped step and a copy of the window's input, and returns the step
    // the world advances by this frame.
    float handOffFrame(float clampedDt, const platform::InputState& windowInput);

    // The per-frame step; does nothing when the director is not active or has finished.
    void update(DirectorFrameTargets& targets);
    // Logs "Director: " + message as an error and marks the run failed.
    void fail(const std::string& message);

    void keepOnlyThisClientsJob();

    // Shot playback.
    void beginShot(DirectorFrameTargets& targets, uint64_t index);
    void applyShotFrame(DirectorFrameTargets& targets);
    void updateRolling(DirectorFrameTargets& targets);
    void logPlayerPosition(DirectorFrameTargets& targets);
    core::Vec3 inWorld(DirectorFrameTargets& targets, const Shot& shot, const core::Vec3& offset);

    // Herds.
    void castHerds(DirectorFrameTargets& targets);
    void stepHerds(DirectorFrameTargets& targets, float dt);

    // Scouting.
    void scoutStep(DirectorFrameTargets& targets);
    static void placeCamera(DirectorFrameTargets& targets, const core::Vec3& position, const core::Vec3& rotation,
                            float fovDegrees);
    void noteKeyframe(DirectorFrameTargets& targets);
    void reloadSequence();

    // Recording.
    bool startRecording(DirectorFrameTargets& targets);
    void readPresentedFrame(const rhi::PresentedFramePixels& frame);
    // After the frame's render: finishes the video once the last shot has ended.
    void flushRecording();

    LaunchRequest launch;
    Sequence sequence;
    FrameEncoder encoder;
    ShutterBlend shutter;
    std::vector<uint8_t> resolvedFrame;
    std::vector<uint8_t> dimmedFrame;
    core::Vec3 scoutPosition;
    core::Vec3 scoutRotation; // pitch, yaw, roll in radians
    float scoutFov = 45.0f;
    RemoteAnimalPresentation animals;
    std::vector<HerdStage::Extra> herdExtras;
    bool animalsLoaded = false;
    platform::InputState directorInput;
    platform::InputState previousDirectorInput;
    platform::InputState gameInput;
    std::vector<bool> cueFired;
    std::vector<std::string> titleFiles;
    std::optional<float> timeOfDayOverride;
    std::optional<float> weatherOverride;
    DirectorState state = DirectorState::Scout;
    int32_t finishCode = kDirectorRunning;
    uint64_t shotIndex = 0;
    float shotClock = 0.0f;
    int32_t frameCounter = 0;
    float settleTimer = 0.0f;
    float realDt = 0.0f;
    float gameDt = 0.0f;
    float frameBrightness = 1.0f;
    bool started = false;
    bool skipSettle = false;
    bool captureFrame = false;
    bool shotBegun = false;
    bool actionStarted = false;
    core::Vec3 actionStartPosition;
    bool flushRequested = false;

    // How the recording's encoder is started: the ffmpeg process, or a memory sink in tests.
    FrameSinkFactory startFrameSink = &startProcessFrameSink;

private:
    bool pressed(int key) const;
    void startRun(DirectorFrameTargets& targets);
    void settleStep(DirectorFrameTargets& targets);
    void travelStep(DirectorFrameTargets& targets);
    void placePlayerAtShotStart(DirectorFrameTargets& targets, const Shot& shot);
    void destroyHerd(DirectorFrameTargets& targets);
    void fireCues(DirectorFrameTargets& targets, const Shot& shot);
    void parkNpcs(DirectorFrameTargets& targets);
    void scoutFromCamera(DirectorFrameTargets& targets);
};

} // namespace vendrel::quoravel::director
