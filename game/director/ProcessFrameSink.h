#pragma once

#include "game/director/FrameSink.h"

#include <memory>
#include <string>
#include <vector>

// The encoding process of a recording: a child program whose standard input is a pipe we write frames into.
namespace vendrel::quoravel::director {

// Starts `arguments[0]` (searched on PATH) with `arguments` as its argv, never through a shell, and
// returns the sink that feeds its standard input. Writes to a process that has gone return short
// instead of raising SIGPIPE (ignored from the first call on; the child gets the default back); close()
// ends the input, waits for the process and is true only for exit status 0. Null, with an ERROR, when
// the process cannot be started.
std::unique_ptr<IFrameSink> startProcessFrameSink(const std::vector<std::string>& arguments);

} // namespace vendrel::quoravel::director
