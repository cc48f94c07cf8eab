#pragma once

#include <cstdint>

// Where a recording's finished frames go: the standard input of the encoding process in a real run,
// memory in tests.
namespace vendrel::quoravel::director {

class IFrameSink {
public:
    virtual ~IFrameSink() = default;

    // Writes `size` bytes; returns how many were taken. Fewer than `size` means the output failed.
    virtual uint64_t write(const uint8_t* data, uint64_t size) = 0;

    // Ends the output; false when it did not end cleanly (for a process: a non-zero exit status).
    virtual bool close() = 0;
};

} // namespace vendrel::quoravel::director
