/*
 * Creates sound files for audio tests inside a fresh temporary folder that is removed together
 * with the object. tone renders a sine wave through libsndfile as WAV or MP3. raw writes arbitrary
 * bytes for malformed-file cases. path only builds a name inside the folder without creating
 * anything.
 */
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace vendrel::test {

// Sound files written at test time into a private temporary folder.
class AudioFixtureDir {
public:
    AudioFixtureDir()
    {
        // mkdtemp replaces the trailing XXXXXX inside this buffer, so on success pattern holds the
        // created folder's name.
        std::string pattern = (std::filesystem::temp_directory_path() / "vendrel_audio_XXXXXX").string();
        // If mkdtemp fails, the files go to a relative folder in the working directory instead.
        dir = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string("vendrel_audio_fixtures");
        std::filesystem::create_directories(dir);
    }
    ~AudioFixtureDir()
    {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    enum class Format { Wav, Mp3 };

    // A sine tone; returns the file's path, empty when it could not be written.
    std::string tone(const std::string& name, Format format, double seconds, int rate, double frequency,
                     float amplitude = 0.25f, int channels = 1) const
    {
        const std::string path = (std::filesystem::path(dir) / name).string();
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format == Format::Wav ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16)
                                            : (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        if (f == nullptr) {
            return {};
        }
        // The frame count is rounded from the duration: 0.5 s at 44100 Hz gives 22050 frames.
        const auto frames = static_cast<sf_count_t>(std::llround(seconds * rate));
        // Samples are interleaved, so a stereo file needs two floats per frame.
        std::vector<float> pcm(static_cast<size_t>(frames * channels));
        for (sf_count_t i = 0; i < frames; ++i) {
            const float v = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * double(i) / rate));
            for (int c = 0; c < channels; ++c) {
                // Every channel gets the same sample, so all channels are identical.
                pcm[static_cast<size_t>(i * channels + c)] = v;
            }
        }
        // The count passed here is in frames, not samples.
        sf_writef_float(f, pcm.data(), frames);
        sf_close(f);
        return path;
    }

    // A file holding the given bytes.
    std::string raw(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (std::filesystem::path(dir) / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        // The path is returned even if the file could not be opened.
        return path;
    }

    std::string path(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }

private:
    std::string dir;
};

} // namespace vendrel::test
