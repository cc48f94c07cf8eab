#pragma once

// SIGTERM and SIGINT (a logout, a system shutdown, `kill`, Ctrl+C in a terminal). The first one asks
// the game window to close the way a confirmed close does, without the quit question, so the program
// shuts down, writes what it keeps and flushes its log before it ends. A second one, of either kind,
// ends the process at once by the signal's default action. A process forked from ours (SDL's message
// box) ends on the first, as it would without these handlers.
//
// While the quit question is open the frame loop waits on it: a first signal to the program alone is
// acted on once the question is answered or its box ends.

namespace vendrel::platform {

// Installs the handlers of both signals for the whole process; calling it again changes nothing.
// False after one ERROR line when the system refuses a handler (the signal then keeps its default).
bool installTerminationSignalHandlers();

// The first of the two signals received since the handlers were installed, or 0. Safe to call from any
// thread; the handler writes nothing else.
int receivedTerminationSignal();

// "SIGTERM", "SIGINT", else "a signal".
const char* terminationSignalName(int signal);

} // namespace vendrel::platform
