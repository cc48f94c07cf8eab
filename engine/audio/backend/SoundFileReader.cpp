/*
 * Decodes a sound file with libsndfile from an in-memory copy: open reads the whole file into the
 * reader's Memory, then hands libsndfile a table of callbacks that read and seek inside those
 * bytes through the user pointer. Files that fail to decode or report an unusable length, rate or
 * channel count are refused with null. read and seek then forward to the open libsndfile handle,
 * which the destructor closes.
 */
#include "engine/audio/backend/SoundFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace vendrel::audio {

namespace {

sf_count_t memoryLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<SoundFileReader::Memory*>(user)->bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<SoundFileReader::Memory*>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        target = m->position + offset;
    } else if (whence == SEEK_END) {
        target = size + offset;
    }
    // Seeking before the start or past the end fails without moving; seeking exactly to the end is
    // allowed.
    if (target < 0 || target > size) {
        return -1;
    }
    m->position = target;
    return target;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user)
{
    auto* m = static_cast<SoundFileReader::Memory*>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    // Copies only what remains: 100 bytes at position 90 with count 32 gives 10, and 0 once at or
    // past the end.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - m->position));
    if (n > 0) {
        std::copy_n(m->bytes.data() + m->position, n, static_cast<unsigned char*>(out));
        m->position += n;
    }
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*)
{
    // Files are opened for reading only, so writes report zero bytes.
    return 0;
}

sf_count_t memoryTell(void* user)
{
    return static_cast<SoundFileReader::Memory*>(user)->position;
}

} // namespace

std::unique_ptr<SoundFileReader> SoundFileReader::open(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    std::unique_ptr<SoundFileReader> reader(new SoundFileReader());
    reader->memory.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (reader->memory.bytes.empty()) {
        return nullptr;
    }

    // Holds only function pointers, so one static table serves every reader; per-file state
    // arrives through the user pointer, the reader's own Memory, whose address stays fixed because
    // the reader lives on the heap.
    static SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    reader->file = sf_open_virtual(&io, SFM_READ, &info, &reader->memory);
    if (reader->file == nullptr) {
        return nullptr;
    }
    // A frame count this large means the decoder could not tell the length.
    const bool knownLength = info.frames > 0 && info.frames < (sf_count_t{1} << 40);
    if (!knownLength || info.samplerate <= 0 || info.channels < 1 || info.channels > 2) {
        return nullptr;
    }
    // Asks libsndfile to scale floating-point data to the full integer range when it is read as
    // shorts.
    sf_command(reader->file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    reader->rate = static_cast<uint32_t>(info.samplerate);
    reader->channelCount = static_cast<uint32_t>(info.channels);
    reader->frameCount = static_cast<uint64_t>(info.frames);
    return reader;
}

SoundFileReader::~SoundFileReader()
{
    if (file != nullptr) {
        sf_close(file);
    }
}

size_t SoundFileReader::read(int16_t* out, size_t frames)
{
    const sf_count_t n = sf_readf_short(file, out, static_cast<sf_count_t>(frames));
    return n > 0 ? static_cast<size_t>(n) : 0;
}

bool SoundFileReader::seek(uint64_t frame)
{
    return sf_seek(file, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}

} // namespace vendrel::audio
