#pragma once

#include "engine/platform/linux/net/WebSocketUrl.h"

namespace vendrel::platform::desktop {

// The one log line of a server that answered the WebSocket upgrade with an HTTP status other than 101.
// Its users make a new transport every few seconds while the server keeps refusing, so the line is
// written at the first refusal of an address only, and again when the status changes or after the
// address has let a connection in. The line names scheme, host and port, never the path, which may hold
// the server's access token. Thread-safe; the memory lasts for the process.

// ERROR "Network: the server at <scheme://host:port> refused the connection (HTTP <status>...)" unless
// this address's previous refusal, with no upgrade since, had the same status.
void logUpgradeRefusal(const WebSocketUrl& url, unsigned status);

// The address let a connection in: its next refusal is logged again.
void forgetUpgradeRefusal(const WebSocketUrl& url);

} // namespace vendrel::platform::desktop
