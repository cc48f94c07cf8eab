#pragma once

#include "engine/platform/NetworkTransport.h"
#include "game/network/GameMessages.h"

namespace vendrel::quoravel::network {

// A built game message on the reliable channel.
template <size_t N>
void sendReliable(platform::NetworkTransport& transport, const MessageBytes<N>& message) {
    transport.sendReliable(message.data(), message.size());
}

} // namespace vendrel::quoravel::network
