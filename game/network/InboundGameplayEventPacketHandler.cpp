#include "game/network/InboundGameplayEventPacketHandler.h"

#include <algorithm>
#include <vector>

namespace vendrel::quoravel::network {
namespace {

// Copies the record's length of a message at least that long; a shorter one is ignored.
template <size_t N>
void queueRecord(std::vector<std::array<uint8_t, N>>& queue, const uint8_t* data, size_t size) {
    if (size < N) {
        return;
    }
    std::array<uint8_t, N>& record = queue.emplace_back();
    std::copy_n(data, N, record.begin());
}

} // namespace

void InboundGameplayEventPacketHandler::queueArrowVolley(const uint8_t* data, size_t size) {
    queueRecord(queues.arrowVolleys, data, size);
}

void InboundGameplayEventPacketHandler::queueAnimalDied(const uint8_t* data, size_t size) {
    queueRecord(queues.deaths, data, size);
}

void InboundGameplayEventPacketHandler::queueResourceNodeHarvested(const uint8_t* data, size_t size) {
    queueRecord(queues.harvests, data, size);
}

void InboundGameplayEventPacketHandler::queueDropPickUp(const uint8_t* data, size_t size) {
    queueRecord(queues.pickUps, data, size);
}

} // namespace vendrel::quoravel::network
