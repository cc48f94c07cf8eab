// Every message the game connection receives, through the transport's onMessage into NetworkSystem,
// applied by its update to a gameplay state and to the real remote world (avatars and animals spawned
// on the recording device). A record of length 0 ends a frame (one update of 1/30 s). The model files
// and the gameplay state are made once; each input gets a new registry holding the player and a new
// session, whose init loads the remote world's models.

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "engine/systems/ParticleSystem.h"
#include "fuzz/FuzzSupport.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/network/NetworkSystem.h"
#include "game/network/RemoteAnimalPresentation.h"
#include "game/render/GameRenderResources.h"
#include "game/spawn/CharacterClips.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "tests/engine/asset/RigFixture.h"

#include <memory>
#include <vector>

using namespace vendrel;
using namespace vendrel::quoravel;

namespace {

// Receives what the input holds: poll() opens the connection once and delivers the queue. Clears
// `self` when the session drops it (a kick).
class FuzzTransport final : public platform::NetworkTransport {
public:
    explicit FuzzTransport(FuzzTransport*& self) : self(self) { self = this; }
    ~FuzzTransport() override { self = nullptr; }
    void connect(std::string_view) override {}
    void sendReliable(const uint8_t*, size_t) override {}
    void sendUnreliable(const uint8_t*, size_t) override {}
    void poll() override
    {
        if (!open) {
            open = true;
            if (onConnected) onConnected();
        }
        for (std::span<const uint8_t> message : inbound) {
            if (onMessage) onMessage(message.data(), message.size());
        }
        inbound.clear();
    }
    bool isConnected() const override { return open; }

    FuzzTransport*& self;
    bool open = false;
    std::vector<std::span<const uint8_t>> inbound;
};

// A two-joint rig with one clip, wherever the game looks for a skinned model.
void writeRig(const std::string& path)
{
    vendrel::test::RigFixture rig;
    using Node = vendrel::test::RigFixture::Node;
    rig.addChannel(0, Node::kChild, "rotation", {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0, 0.38268343f, 0.9238795f}, "VEC4", 4,
                   "mixamo.com");
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    rig.gltf.writeGlb(path);
}

struct World {
    World()
    {
        fuzz::enterScratchDirectory();
        writeRig(kPlayerSkinPath);
        for (const PlayerClipFile& clip : kPlayerClips) writeRig(clip.path);
        for (const auto& species : kRemoteAnimalSpeciesFiles) writeRig(species.path);
        for (const char* gear : {"assets/models/bow/bow_only.glb", "assets/models/arrow/arrow.glb",
                                 "assets/models/items/angel_wing_R.glb", "assets/models/items/angel_wing_L.glb"}) {
            writeRig(gear);
        }
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        state.playerName = "Fuzz";
        state.loginReplyId = 0x1122334455667788ull;
    }

    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    GameRenderResources resources;
    GameplayState state;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World prototype;
    {
        ecs::Registry registry;
        registerGameplayComponents(registry);
        const uint32_t player = registry.createEntity();
        registry.addComponent(player, ecs::Transform{});
        GameplayState state = prototype.state;
        state.playerEntity = player;
        GameContext context = prototype.resources.makeGameContext(registry, &prototype.device, &prototype.assets);

        systems::EnvironmentSystem environment;
        systems::ParticleSystem fire; // where animals reported dead burst
        systems::NetworkSystem session;
        FuzzTransport* transport = nullptr;
        session.setTransportFactory([&transport] { return new FuzzTransport(transport); });
        session.init(context, state, "ws://127.0.0.1:1/game", environment);
        for (const fuzz::FuzzMessage& message : fuzz::splitMessages(data, size)) {
            if (message.endOfFrame) {
                session.update(registry, 1.0f / 30.0f, state, player, fire, context);
            } else if (transport != nullptr) {
                transport->inbound.push_back(message.bytes);
            }
        }
        session.update(registry, 1.0f / 30.0f, state, player, fire, context);
        session.shutdown();
    }
    // The recording device writes down every call: forget this input's.
    prototype.device.journal->calls.clear();
    prototype.device.journal->uploads.clear();
    return 0;
}
