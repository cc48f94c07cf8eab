#pragma once

// The client's session with the game server. Runs on the game thread only: the transport's callbacks
// run inside its poll(), which update() calls first, and what they receive is applied in that same
// update. There is no reconnect: one WebSocket is opened by init, and a kick drops it for good.

#include "engine/platform/NetworkTransport.h"
#include "game/network/CharacterSaveStateReportTracker.h"
#include "game/network/InboundEventRecords.h"
#include "game/network/LevelReportTracker.h"
#include "game/network/NetworkConnectionState.h"
#include "game/network/NetworkHandlerTable.h"
#include "game/network/ReceivedWorldEvents.h"
#include "game/network/RemoteAnimalSnapshotSystem.h"
#include "game/network/RemoteAvatarSnapshotSystem.h"
#include "game/network/RemoteWorldSnapshotIngestor.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameContext;
struct GameplayState;
} // namespace vendrel::quoravel

namespace vendrel::systems {

class EnvironmentSystem;
struct ParticleSystem;

class NetworkSystem {
public:
    // Own position messages per second.
    static constexpr float kPositionInterval = 1.0f / 30.0f;
    // Other players' arrows (shown only, no damage) in flight at once; later volleys are dropped while
    // this many fly.
    static constexpr size_t kMaxVisualArrows = 256;

    using TransportFactory = std::function<platform::NetworkTransport*()>;

    NetworkSystem() = default;
    ~NetworkSystem();
    // The transport's callbacks hold this object's address.
    NetworkSystem(const NetworkSystem&) = delete;
    NetworkSystem& operator=(const NetworkSystem&) = delete;

    // Called once after the login town is spawned. Loads the remote players' skin and the animals'
    // models, names the player when the state has no name yet, copies the name and the login session
    // value into the connection, makes the handler table and the ingestor anew, and with a non-empty
    // url creates the transport and starts connecting. An empty url leaves the session offline for the
    // run. The server's time of day and weather go to `environment`, which must outlive this object's
    // updates.
    void init(quoravel::GameContext& context, quoravel::GameplayState& state, std::string_view url,
              EnvironmentSystem& environment);

    // Once per playing frame: polls, drops the transport after a kick, sends the own position at most
    // once per frame at 30 Hz, advances the clocks, sends the queued gameplay events and applies what
    // was received this frame; animals the server reports dead burst into `particles`. Does nothing
    // without a transport.
    void update(ecs::Registry& registry, float dt, quoravel::GameplayState& state, uint32_t playerEntity,
                ParticleSystem& particles, quoravel::GameContext& context);

    // Town travel: removes every remote player (entity, held gear, name) and forgets every animal (their
    // entities went with the town), and empties the received event lists and the queued snapshot
    // batches of the town being left (keeping their storage).
    void dropTownRecords(ecs::Registry& registry, quoravel::GameplayState& state);
    // Destroys the transport (the game's shutdown); update does nothing afterwards.
    void shutdown();

    // Where the transport comes from; createNetworkTransport unless replaced before init.
    void setTransportFactory(TransportFactory factory) { transportFactory = std::move(factory); }

    bool online() const { return transport != nullptr; }

    struct TransportDeleter {
        void operator()(platform::NetworkTransport* t) const { platform::destroyNetworkTransport(t); }
    };

    std::unique_ptr<platform::NetworkTransport, TransportDeleter> transport; // null offline and after a kick
    quoravel::network::NetworkConnectionState connection;
    float positionAccumulator = 0.0f; // seconds towards the next PlayerTransform
    uint32_t transformSequence = 0;   // the last PlayerTransform's sequence; the first one sent is 1
    float serverClock = 0.0f;
    std::unordered_map<uint32_t, std::string> playerNames; // network id -> display name
    std::deque<uint32_t> playerNameArrivals;               // the ids of playerNames, oldest first
    quoravel::network::RemoteAvatarSnapshotSystem remoteAvatars;
    quoravel::network::RemoteAnimalSnapshotSystem remoteAnimals; // with its RemoteAnimalPresentation
    quoravel::network::LevelReportTracker levelReports;
    quoravel::network::CharacterSaveStateReportTracker saveStateReports;
    // Received messages the receive callback only copies; update applies and empties them.
    std::vector<quoravel::network::ArrowVolleyEventRecord> arrowEventQueue;
    std::vector<quoravel::network::AnimalDiedRecord> deathQueue;
    std::vector<quoravel::network::ResourceNodeHarvestedRecord> harvestQueue;
    std::vector<quoravel::network::DropPickUpRecord> pickUpQueue;
    std::unique_ptr<quoravel::network::NetworkHandlerTable> handlers;
    // References to the handler table, the server clock, the player names and the two remote systems.
    std::unique_ptr<quoravel::network::RemoteWorldSnapshotIngestor> ingestor;
    float sessionClock = 0.0f; // the sum of the frame times given to update

private:
    void onTransportConnected();
    void sendOwnPosition(ecs::Registry& registry, float dt, const quoravel::GameplayState& state,
                         uint32_t playerEntity);
    void applyReceived(ecs::Registry& registry, float dt, quoravel::GameplayState& state, ParticleSystem& particles,
                       quoravel::GameContext& context);

    TransportFactory transportFactory;
};

} // namespace vendrel::systems
