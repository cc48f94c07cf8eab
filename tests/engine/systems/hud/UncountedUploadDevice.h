#pragma once

// A device that forwards to another and runs its buffer uploads with allocation counting off: the
// recording device keeps every upload in its journal, and what a HUD allocation count is about is the
// frame's own work. Use with tests/support/CountingOperatorNew.h.

#include "tests/engine/rhi/ForwardingDevice.h"
#include "tests/support/CountingOperatorNew.h"

namespace vendrel::test {

class UncountedUploadDevice final : public ForwardingDevice {
public:
    using ForwardingDevice::ForwardingDevice;

    void updateBuffer(rhi::Buffer* buffer, const void* data, uint64_t size, uint64_t offset) override
    {
        const heap::Uncounted uncounted;
        inner.updateBuffer(buffer, data, size, offset);
        ++uploads;
    }

    size_t uploads = 0; // buffer uploads forwarded so far
};

} // namespace vendrel::test
