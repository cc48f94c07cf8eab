// The director's sequence file reader and the timeline derived from what it accepts.

#include "fuzz/FuzzSupport.h"
#include "game/director/SequenceReader.h"

using namespace vendrel::quoravel::director;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SequenceLoadResult result = parseSequence(std::string(reinterpret_cast<const char*>(data), size));
    if (result.ok) {
        for (size_t i = 0; i < result.sequence.shots.size(); ++i) {
            shotStartSeconds(result.sequence, i);
        }
    }
    return 0;
}
