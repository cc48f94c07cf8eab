#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vendrel::platform {

// Carries the game's binary messages to and from a server: reliably over one WebSocket connection and
// unreliably as UDP datagrams to port 9002 of the same host. The transport knows nothing of the message
// contents and never reconnects by itself: to connect again, make a new one.
//
// Every call comes from one thread (the game thread). The connection runs in the background; what it
// learns is handed over by poll(), which is the only place the callbacks run.
class NetworkTransport {
public:
    virtual ~NetworkTransport() = default;

    // Starts connecting to a "ws://" or "wss://" address and returns at once. Called once per transport.
    // An address that cannot be used logs one ERROR line and ends in onDisconnected at the next poll().
    virtual void connect(std::string_view url) = 0;

    // One binary WebSocket message with exactly these bytes. Messages sent before the connection opens
    // are queued and go out first, in order; once the connection has ended they are dropped.
    virtual void sendReliable(const uint8_t* data, size_t size) = 0;

    // One UDP datagram with exactly these bytes once the server's IPv4 address is known; until then the
    // same as sendReliable. Delivery is not guaranteed.
    virtual void sendUnreliable(const uint8_t* data, size_t size) = 0;

    // Delivers, in order: onConnected (once the connection opened), the received messages, then
    // onDisconnected (once it ended). After onDisconnected poll() touches nothing of the transport, so
    // that callback may destroy it; onConnected and onMessage must not.
    virtual void poll() = 0;

    // True between the onConnected and the onDisconnected that poll() delivered.
    virtual bool isConnected() const = 0;

    std::function<void()> onConnected;
    // The bytes are valid only during the call. Clearing onMessage inside it drops the rest of this poll.
    std::function<void(const uint8_t* data, size_t size)> onMessage;
    std::function<void()> onDisconnected;
};

// The platform's transport; the caller owns it and releases it with destroyNetworkTransport.
NetworkTransport* createNetworkTransport();

// Never blocks: a connection still running is closed in the background. Null is ignored.
void destroyNetworkTransport(NetworkTransport* transport);

} // namespace vendrel::platform
