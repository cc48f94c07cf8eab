#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace vendrel::audio {

// A WAV or MP3 file read whole into memory and decoded from there to 16-bit interleaved PCM.
// Only mono and stereo files of known, non-zero length are accepted.
class SoundFileReader {
public:
    // Null when the file cannot be read or decoded.
    static std::unique_ptr<SoundFileReader> open(const std::string& path);
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    uint32_t sampleRate() const { return rate; }
    uint32_t channels() const { return channelCount; }
    uint64_t frames() const { return frameCount; }

    // Decodes up to `frames` frames into out (frames x channels values); returns the frames produced,
    // 0 at the end of the data.
    size_t read(int16_t* out, size_t frames);
    bool seek(uint64_t frame);

    // Memory source of the virtual I/O callbacks.
    struct Memory {
        std::vector<unsigned char> bytes;
        int64_t position = 0;
    };

private:
    SoundFileReader() = default;

    Memory memory;
    SNDFILE* file = nullptr;
    uint32_t rate = 0;
    uint32_t channelCount = 0;
    uint64_t frameCount = 0;
};

} // namespace vendrel::audio
