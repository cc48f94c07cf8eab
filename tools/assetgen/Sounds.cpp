/*
 * Synthesizes the game's sound assets from code: short interface and gameplay cues as mono 16-bit
 * WAV, a seamless rain loop, and stereo MP3 music tracks. A Track owns a float buffer and a seeded
 * noise generator. Its voice methods add tones, filtered noise, bells and plucked strings into
 * that buffer, so voices mix by summation and their call order decides which noise values each one
 * draws. Finished buffers are normalized and passed to encode, which drives libsndfile through
 * in-memory callbacks and returns the file bytes without touching disk. Fixed seeds, one of them a
 * hash of the cue name, make the synthesized samples repeatable.
 */
#include "tools/assetgen/Sounds.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vendrel::tools::assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCueRate = 22050;

struct Noise {
    uint32_t state;
    // Xorshift gets stuck at zero forever, so the low bit is forced on to keep the state nonzero
    // even for a zero seed.
    explicit Noise(uint32_t seed) : state(seed | 1u) {}
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Uses the low 16 bits, mapping 0 to -1 and 0xffff to +1, so the output spans [-1, 1].
        return float(state & 0xffff) / 32767.5f - 1.0f;
    }
};

// 32-bit FNV-1a over the bytes. It turns a cue name into a noise seed, so the same name always
// gets the same noise.
uint32_t hashText(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (char c : text) {
        h = (h ^ uint8_t(c)) * 16777619u;
    }
    return h;
}

// Sound built by mixing voices into a float buffer.
struct Track {
    int rate;
    std::vector<float> samples;
    Noise noise;
    // The buffer holds seconds * rate samples, all zero; voice methods drop any sample past this
    // length. For example, 3 s at 22050 Hz is 66150 samples.
    Track(int sampleRate, float seconds, uint32_t seed)
        : rate(sampleRate), samples(size_t(seconds * float(sampleRate)), 0.0f), noise(seed)
    {
    }

    // A tone sweeping f0 -> f1 over `dur` seconds from `start`, exponential decay `decay` per second
    // (0: none), attack `attack` seconds. wave: 0 sine, 1 square, 2 saw, 3 triangle.
    void tone(float start, float dur, float f0, float f1, float gain, int wave = 0, float decay = 0.0f,
              float attack = 0.005f, float vibrato = 0.0f)
    {
        const int first = int(start * float(rate));
        const int count = int(dur * float(rate));
        float phase = 0.0f;
        // Stops at the buffer end, so a voice that runs past the track is cut rather than
        // overflowing.
        for (int i = 0; i < count && first + i < int(samples.size()); ++i) {
            const float t = float(i) / float(rate);
            // Linear sweep from f0 to f1 over the duration, plus a 5.5 Hz vibrato whose depth is a
            // fraction of f0. For example, vibrato 0.02 at 300 Hz swings the pitch by ±6 Hz.
            const float f = f0 + (f1 - f0) * (t / dur) + vibrato * f0 * std::sin(2.0f * kPi * 5.5f * t);
            phase += f / float(rate);
            // Keeps phase in [0, 1), so the wave shapes below only ever see a single cycle.
            phase -= std::floor(phase);
            float s = 0.0f;
            switch (wave) {
            // Square and saw peak at ±0.6, while sine and triangle reach ±1.
            case 1: s = phase < 0.5f ? 0.6f : -0.6f; break;
            case 2: s = (2.0f * phase - 1.0f) * 0.6f; break;
            case 3: s = 1.0f - 4.0f * std::fabs(phase - 0.5f); break;
            default: s = std::sin(2.0f * kPi * phase); break;
            }
            // Linear rise over `attack` seconds, multiplied by exp(-decay*t). With decay 40 the
            // level falls to about 13% after 0.05 s.
            float env = std::min(1.0f, t / attack) * (decay > 0.0f ? std::exp(-decay * t) : 1.0f);
            env *= std::min(1.0f, (dur - t) / 0.01f); // no click at the end
            samples[size_t(first + i)] += gain * env * s;
        }
    }
    // Filtered noise: `lowpass` in 0..1 (one-pole coefficient), decay per second.
    void hiss(float start, float dur, float gain, float lowpass, float decay, float attack = 0.002f)
    {
        const int first = int(start * float(rate));
        const int count = int(dur * float(rate));
        float y = 0.0f;
        for (int i = 0; i < count && first + i < int(samples.size()); ++i) {
            const float t = float(i) / float(rate);
            // One-pole lowpass: a coefficient of 1 passes raw noise, and smaller values give
            // darker noise. This draws from the track's shared generator, so earlier voices change
            // later ones.
            y += lowpass * (noise.next() - y);
            // With decay 0 the exponential stays at 1, giving steady noise; rainLoop relies on
            // this.
            float env = std::min(1.0f, t / attack) * std::exp(-decay * t) * std::min(1.0f, (dur - t) / 0.01f);
            samples[size_t(first + i)] += gain * env * y;
        }
    }
    // A struck bell: inharmonic partials with their own decays.
    void bell(float start, float dur, float f, float gain, float decay = 4.0f)
    {
        const float ratios[4] = {1.0f, 2.76f, 5.4f, 8.93f};
        for (int k = 0; k < 4; ++k) {
            // Partial k is quieter by 1/(k+1) and decays (k+1) times faster. Gain 0.4 gives
            // partial levels 0.4, 0.2, 0.133 and 0.1.
            tone(start, dur, f * ratios[k], f * ratios[k], gain / float(k + 1), 0, decay * (1.0f + float(k)), 0.002f);
        }
    }
    // A plucked string (Karplus-Strong).
    void pluck(float start, float dur, float f, float gain, float damping = 0.996f)
    {
        // The delay length sets the pitch as rate / period. For example, 98 Hz at 22050 Hz gives
        // 225 samples; at least 2 keeps the neighbour average meaningful.
        const int period = std::max(2, int(float(rate) / f));
        std::vector<float> line(static_cast<size_t>(period));
        for (float& v : line) {
            v = noise.next();
        }
        const int first = int(start * float(rate));
        const int count = int(dur * float(rate));
        size_t k = 0;
        for (int i = 0; i < count && first + i < int(samples.size()); ++i) {
            const float out = line[k];
            const size_t next = (k + 1) % line.size();
            // Averaging neighbours and scaling by damping below 1 makes the noise decay and smooth
            // into a tone. Lower damping dies faster.
            line[k] = damping * 0.5f * (line[k] + line[next]);
            k = next;
            const float t = float(i) / float(rate);
            samples[size_t(first + i)] += gain * out * std::min(1.0f, (dur - t) / 0.02f);
        }
    }
    void normalize(float peak)
    {
        // Starts at a tiny value rather than zero, so a silent buffer divides safely and stays
        // silent.
        float m = 1e-6f;
        for (float s : samples) {
            m = std::max(m, std::fabs(s));
        }
        for (float& s : samples) {
            // Scales so the loudest sample lands exactly on `peak`; quiet cues are boosted as much
            // as loud ones.
            s *= peak / m;
        }
    }
};

// Growable byte buffer with a cursor, standing in for a file for libsndfile's virtual I/O.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t memLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t memSeek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->position : sf_count_t(m->bytes.size());
    // Clamps at 0 but allows seeking past the end; a later write then grows the vector, and resize
    // zero-fills any gap.
    m->position = std::max<sf_count_t>(0, base + offset);
    return m->position;
}
sf_count_t memRead(void* out, sf_count_t count, void* user)
{
    auto* m = static_cast<MemoryFile*>(user);
    // Reads only what is left after the cursor, returning 0 at or past the end, which libsndfile
    // takes as end of file.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, sf_count_t(m->bytes.size()) - m->position));
    if (n > 0) {
        std::memcpy(out, m->bytes.data() + m->position, size_t(n));
    }
    m->position += n;
    return n;
}
sf_count_t memWrite(const void* data, sf_count_t count, void* user)
{
    auto* m = static_cast<MemoryFile*>(user);
    // Writes may overwrite existing bytes (when the encoder seeks back to patch headers) or extend
    // the buffer.
    if (m->position + count > sf_count_t(m->bytes.size())) {
        m->bytes.resize(size_t(m->position + count));
    }
    std::memcpy(m->bytes.data() + m->position, data, size_t(count));
    m->position += count;
    return count;
}
sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

std::vector<uint8_t> encode(const std::vector<float>& interleaved, int rate, int channels, int format)
{
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    MemoryFile file;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // On failure this returns an empty vector, so callers see zero bytes rather than an error.
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sf == nullptr) {
        return {};
    }
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        double quality = 0.4; // about 128 kbit/s
        sf_command(sf, SFC_SET_COMPRESSION_LEVEL, &quality, sizeof(quality));
    }
    // libsndfile counts frames, so the interleaved sample count is divided by the channel count.
    // For example, 1000 stereo floats make 500 frames.
    sf_writef_float(sf, interleaved.data(), sf_count_t(interleaved.size() / size_t(channels)));
    // Closing finalizes headers through the callbacks, so the bytes are complete only after this
    // call.
    sf_close(sf);
    return std::move(file.bytes);
}

std::vector<uint8_t> wav(Track& track)
{
    // Normalizes the track in place, so the caller's samples change. Normalizing after a cue is
    // trimmed means the peak is measured over the kept part only.
    track.normalize(0.7f);
    return encode(track.samples, track.rate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

bool is(const std::string& name, const char* word) { return name == word; }

} // namespace

std::vector<uint8_t> cueSound(const std::string& name)
{
    // A 3 s scratch buffer holds every cue; each branch mixes voices and sets `length`, and the
    // buffer is trimmed to it at the end. The name's hash seeds the noise.
    Track s(kCueRate, 3.0f, hashText(name));
    float length = 0.3f;
    if (is(name, "ui_hover")) {
        // A tone this short (0.05 s) lasts 1102 samples at 22050 Hz.
        s.tone(0.0f, 0.05f, 1400.0f, 1500.0f, 0.4f, 0, 40.0f);
        length = 0.06f;
    } else if (is(name, "ui_click") || is(name, "item_move")) {
        s.hiss(0.0f, 0.01f, 0.6f, 0.8f, 200.0f);
        s.tone(0.0f, 0.04f, is(name, "item_move") ? 900.0f : 2000.0f, 1600.0f, 0.5f, 3, 80.0f);
        length = 0.06f;
    } else if (is(name, "ui_modal_open") || is(name, "ui_modal_close")) {
        const bool open = is(name, "ui_modal_open");
        s.tone(0.0f, 0.18f, open ? 400.0f : 900.0f, open ? 900.0f : 400.0f, 0.5f, 3, 8.0f);
        s.hiss(0.0f, 0.18f, 0.15f, 0.2f, 15.0f, 0.05f);
        length = 0.2f;
    } else if (is(name, "ui_error")) {
        s.tone(0.0f, 0.1f, 180.0f, 170.0f, 0.5f, 1);
        // The gap from 0.1 s to 0.14 s splits the error into two separate buzzes.
        s.tone(0.14f, 0.12f, 160.0f, 150.0f, 0.5f, 1);
        length = 0.28f;
    } else if (is(name, "item_pickup") || is(name, "chat_receive")) {
        const float base = is(name, "item_pickup") ? 880.0f : 660.0f;
        s.tone(0.0f, 0.12f, base, base, 0.5f, 0, 20.0f);
        // A second note at 1.5 times the first frequency enters at 0.07 s, overlapping the first.
        s.tone(0.07f, 0.2f, base * 1.5f, base * 1.5f, 0.5f, 0, 14.0f);
        length = 0.3f;
    } else if (is(name, "coin") || is(name, "purchase")) {
        s.bell(0.0f, 0.4f, 1976.0f, 0.4f, 8.0f);
        s.bell(0.08f, 0.5f, 2637.0f, 0.4f, 7.0f);
        if (is(name, "purchase")) {
            s.bell(0.2f, 0.6f, 1568.0f, 0.4f, 5.0f);
        }
        // Voices that ring past `length` are cut by the final resize.
        length = is(name, "purchase") ? 0.8f : 0.6f;
    } else if (is(name, "level_up") || is(name, "quest_complete") || is(name, "duel_win") ||
               is(name, "craft_success")) {
        const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
        // craft_success plays only the first three notes; the others play all four.
        const int count = is(name, "craft_success") ? 3 : 4;
        const float step = is(name, "level_up") ? 0.12f : 0.1f;
        for (int i = 0; i < count; ++i) {
            // Onsets step by `step`: 0, 0.12, 0.24 and 0.36 s for level_up. The bells ring until
            // 1.56 s and are cut at 1.4 s.
            s.bell(step * float(i), 1.2f, notes[i], 0.35f, 3.0f);
            s.tone(step * float(i), 0.6f, notes[i], notes[i], 0.15f, 3, 4.0f);
        }
        length = 1.4f;
    } else if (is(name, "bow_shoot")) {
        s.pluck(0.0f, 0.5f, 98.0f, 0.7f, 0.99f);
        s.hiss(0.0f, 0.25f, 0.4f, 0.3f, 12.0f);
        length = 0.5f;
    } else if (is(name, "bow_draw")) {
        for (int i = 0; i < 12; ++i) {
            // Twelve short saw clicks every 40 ms, each 40 Hz higher: from 300 Hz up to 740 Hz.
            s.tone(0.04f * float(i), 0.03f, 300.0f + 40.0f * float(i), 300.0f + 40.0f * float(i), 0.2f, 2, 60.0f);
        }
        s.hiss(0.0f, 0.5f, 0.2f, 0.1f, 1.0f, 0.2f);
        length = 0.55f;
    } else if (is(name, "arrow_hit") || is(name, "land") || is(name, "footstep")) {
        const float gain = is(name, "footstep") ? 0.5f : 0.8f;
        s.hiss(0.0f, 0.12f, gain, 0.08f, 30.0f);
        s.tone(0.0f, 0.12f, is(name, "arrow_hit") ? 180.0f : 90.0f, 60.0f, gain, 0, 30.0f);
        length = is(name, "footstep") ? 0.12f : 0.18f;
    } else if (is(name, "footstep_water")) {
        s.hiss(0.0f, 0.2f, 0.6f, 0.5f, 20.0f);
        for (int i = 0; i < 4; ++i) {
            s.tone(0.02f + 0.03f * float(i), 0.05f, 600.0f + 250.0f * float(i), 1200.0f + 250.0f * float(i), 0.2f, 0,
                   50.0f);
        }
        length = 0.22f;
    } else if (is(name, "explosion") || is(name, "thunder")) {
        const bool thunder = is(name, "thunder");
        s.hiss(0.0f, 0.08f, 1.0f, 0.9f, 20.0f);
        // The second hiss is heavily lowpassed for rumble; thunder also swells in over 0.15 s
        // instead of striking at once.
        s.hiss(0.0f, thunder ? 2.9f : 1.3f, 1.0f, 0.03f, thunder ? 1.2f : 3.0f, thunder ? 0.15f : 0.005f);
        s.tone(0.0f, thunder ? 2.5f : 1.0f, 55.0f, 35.0f, 0.6f, 0, thunder ? 1.2f : 3.0f, 0.05f);
        length = thunder ? 3.0f : 1.4f;
    } else if (is(name, "jump")) {
        s.tone(0.0f, 0.14f, 220.0f, 520.0f, 0.5f, 3, 8.0f);
        s.hiss(0.0f, 0.1f, 0.2f, 0.3f, 25.0f);
        length = 0.16f;
    } else if (is(name, "monster_hurt") || is(name, "monster_die")) {
        const bool die = is(name, "monster_die");
        // The saw voice uses vibrato 0.04, a wobble of ±5.6 Hz at 140 Hz.
        s.tone(0.0f, die ? 0.9f : 0.3f, 140.0f, die ? 55.0f : 100.0f, 0.6f, 2, die ? 2.5f : 6.0f, 0.02f, 0.04f);
        s.hiss(0.0f, die ? 0.9f : 0.3f, 0.3f, 0.15f, die ? 2.5f : 6.0f);
        length = die ? 1.0f : 0.32f;
    } else if (is(name, "player_hurt") || is(name, "player_die")) {
        const bool die = is(name, "player_die");
        s.tone(0.0f, die ? 1.2f : 0.22f, 260.0f, die ? 110.0f : 200.0f, 0.5f, 2, die ? 1.5f : 8.0f, 0.01f, 0.02f);
        s.tone(0.0f, die ? 1.2f : 0.22f, 520.0f, die ? 220.0f : 400.0f, 0.2f, 0, die ? 1.5f : 8.0f);
        length = die ? 1.3f : 0.25f;
    } else if (is(name, "respawn") || is(name, "teleport") || is(name, "enter_world")) {
        const float dur = is(name, "enter_world") ? 1.6f : 0.9f;
        // The second voice sits at 1.5 times the first frequency; teleport sweeps both much
        // higher.
        s.tone(0.0f, dur, 300.0f, is(name, "teleport") ? 2000.0f : 900.0f, 0.3f, 0, 1.5f, 0.2f, 0.02f);
        s.tone(0.0f, dur, 450.0f, is(name, "teleport") ? 3000.0f : 1350.0f, 0.2f, 3, 1.5f, 0.2f);
        if (is(name, "enter_world")) {
            for (float f : {261.63f, 329.63f, 392.0f}) {
                s.tone(0.1f, 1.5f, f, f, 0.2f, 0, 1.0f, 0.4f);
            }
        }
        // Adds 50 ms so the voices' own end fades finish before the cut.
        length = dur + 0.05f;
    } else if (is(name, "duel_request") || is(name, "banner") || is(name, "notify")) {
        const float a = is(name, "notify") ? 880.0f : 440.0f;
        s.tone(0.0f, 0.25f, a, a, 0.4f, 2, 3.0f, 0.02f);
        s.tone(0.22f, 0.4f, a * 1.5f, a * 1.5f, 0.4f, 2, 3.0f, 0.02f);
        length = 0.65f;
    } else if (is(name, "duel_start")) {
        s.bell(0.0f, 1.8f, 180.0f, 0.7f, 1.5f);
        length = 1.8f;
    } else if (is(name, "duel_lose")) {
        const float notes[3] = {392.0f, 349.23f, 311.13f};
        for (int i = 0; i < 3; ++i) {
            s.tone(0.22f * float(i), 0.5f, notes[i], notes[i], 0.4f, 3, 3.0f, 0.02f);
        }
        length = 1.1f;
    } else if (is(name, "gather_wood")) {
        for (int i = 0; i < 2; ++i) {
            s.hiss(0.18f * float(i), 0.08f, 0.7f, 0.3f, 40.0f);
            s.tone(0.18f * float(i), 0.1f, 320.0f, 260.0f, 0.6f, 3, 35.0f);
        }
        length = 0.32f;
    } else if (is(name, "gather_stone") || is(name, "mine_stone") || is(name, "item_equip") || is(name, "loot_drop")) {
        const int hits = is(name, "loot_drop") ? 3 : 2;
        for (int i = 0; i < hits; ++i) {
            // Each hit is a bell 300 Hz higher plus a short bright noise tick, 0.12 s apart.
            s.bell(0.12f * float(i), 0.3f, 1800.0f + 300.0f * float(i), 0.4f, 14.0f);
            s.hiss(0.12f * float(i), 0.04f, 0.5f, 0.7f, 60.0f);
        }
        // Two hits give 0.39 s, three give 0.51 s.
        length = 0.15f + 0.12f * float(hits);
    } else if (is(name, "chest_open")) {
        for (int i = 0; i < 8; ++i) {
            s.tone(0.03f * float(i), 0.03f, 180.0f + 25.0f * float(i), 190.0f + 25.0f * float(i), 0.3f, 2, 40.0f);
        }
        s.bell(0.3f, 0.8f, 1318.5f, 0.35f, 4.0f);
        s.bell(0.38f, 0.8f, 1567.98f, 0.35f, 4.0f);
        length = 1.1f;
    } else if (is(name, "meditate")) {
        s.tone(0.0f, 2.2f, 196.0f, 196.0f, 0.5f, 0, 1.2f, 0.01f, 0.004f);
        s.tone(0.0f, 2.2f, 392.5f, 392.5f, 0.2f, 0, 1.6f, 0.01f);
        s.tone(0.0f, 2.2f, 588.0f, 588.0f, 0.1f, 0, 2.0f, 0.01f);
        length = 2.2f;
    } else {
        s.tone(0.0f, 0.2f, 660.0f, 660.0f, 0.4f, 0, 10.0f);
        length = 0.2f;
    }
    // Trims the 3 s buffer; every length set above is at most 3 s, so this only shrinks it.
    s.samples.resize(size_t(length * float(kCueRate)));
    return wav(s);
}

std::vector<uint8_t> rainLoop()
{
    // Six seconds of rain whose start is cross-faded with what follows its end, so it loops seamlessly.
    const float loop = 6.0f, fade = 0.5f;
    // Renders 0.5 s past the loop length, so there is material after the end to blend into the
    // start.
    Track s(kCueRate, loop + fade, 4242u);
    // Decay 0 makes both noise beds steady: one brighter, one darker.
    s.hiss(0.0f, loop + fade, 0.5f, 0.35f, 0.0f);
    s.hiss(0.0f, loop + fade, 0.5f, 0.06f, 0.0f);
    // A separate generator places the drops, so their timing does not depend on the noise the
    // hisses drew.
    Noise pick(777u);
    for (int i = 0; i < 160; ++i) {
        // Maps the noise to [0, 1] and spreads 160 drops over 0 to 6.45 s, so a drop still has 50
        // ms of room before the buffer ends.
        const float t = (pick.next() * 0.5f + 0.5f) * (loop + fade - 0.05f);
        // Each drop starts between 1000 and 4000 Hz and sweeps to 1500 Hz over 30 ms.
        s.tone(t, 0.03f, 2500.0f + 1500.0f * pick.next(), 1500.0f, 0.15f, 0, 120.0f);
    }
    const size_t n = size_t(loop * float(kCueRate));
    const size_t f = size_t(fade * float(kCueRate));
    std::vector<float> out(s.samples.begin(), s.samples.begin() + long(n));
    for (size_t i = 0; i < f; ++i) {
        const float k = float(i) / float(f);
        // k rises from 0 to 1, so out[0] equals sample n, the sample right after the last kept
        // one. Wrapping from the end back to the start is therefore continuous, and by i = f the
        // start is pure original.
        out[i] = s.samples[i] * k + s.samples[n + i] * (1.0f - k);
    }
    s.samples = std::move(out);
    return wav(s);
}

std::vector<uint8_t> musicTrack(uint32_t index, float seconds)
{
    const int rate = 44100;
    // Track 0: a slow minor pentatonic on A; track 1: a flowing major pentatonic on D.
    const float root = index == 0 ? 110.0f : 146.83f;
    static const int minorSteps[5] = {0, 3, 5, 7, 10};
    static const int majorSteps[5] = {0, 2, 4, 7, 9};
    const int* steps = index == 0 ? minorSteps : majorSteps;
    // Seconds per beat: 0.833 at 72 bpm, 0.682 at 88 bpm.
    const float beat = 60.0f / (index == 0 ? 72.0f : 88.0f);
    Track melody(rate, seconds, 1000u + index);
    Track drone(rate, seconds, 2000u + index);
    // Drives the composition's choices; separate from the two tracks' own noise, which only feeds
    // the plucks.
    Noise pick(31u + index * 17u);

    // Drone: root and fifth with slow swells.
    for (float t = 0.0f; t < seconds; t += 8.0f) {
        // Segments start every 8 s but last 8.5 s, so each overlaps the next by half a second
        // under its slow attack. The last segment is clipped to the time left.
        const float dur = std::min(8.5f, seconds - t);
        // Triangle at half the root, with a sine at 0.75 times the root, a fifth above it.
        drone.tone(t, dur, root * 0.5f, root * 0.5f, 0.35f, 3, 0.0f, 2.0f);
        drone.tone(t, dur, root * 0.75f, root * 0.75f, 0.2f, 0, 0.0f, 2.5f);
    }
    // Melody: four-bar phrases from a random walk on the scale, each phrase answered by a variation.
    int degree = 5;
    std::vector<int> phrase;
    float t = 2.0f * beat;
    int bar = 0;
    // Melody starts two beats in and stops four beats before the end, leaving room for the last
    // plucks to ring.
    while (t < seconds - 4.0f * beat) {
        // A new 16-note phrase is drawn every 8 bars: bars 0-3 play it as is and bars 4-7 replay
        // it with variations.
        if (bar % 8 == 0) {
            phrase.clear();
            for (int i = 0; i < 16; ++i) {
                // Step of -2 to +2 degrees, or +3 only when the noise hits its maximum. Clamping
                // to 2..11 keeps the melody within about two octaves.
                const int move = int(std::floor((pick.next() * 0.5f + 0.5f) * 5.0f)) - 2;
                degree = std::clamp(degree + move, 2, 11);
                // Roughly one in eight slots becomes a rest (-1).
                phrase.push_back((pick.next() > 0.75f) ? -1 : degree);
            }
        }
        for (int i = 0; i < 4; ++i) {
            int note = phrase[size_t((bar % 4) * 4 + i)];
            if (bar % 8 >= 4 && i == 3) {
                // In the answering bars, the last note of each bar moves up one degree, except bar
                // 7, which keeps it to close the phrase. A rest there becomes degree 5.
                note = (note < 0 ? 5 : note) + ((bar % 8 == 7) ? 0 : 1);
            }
            if (note >= 0) {
                // Degree / 5 picks the octave and degree % 5 the scale step. For track 0, degree 5
                // gives 110 * 2 * 2^(12/12) = 440 Hz.
                const float f = root * 2.0f * std::pow(2.0f, float((note / 5) * 12 + steps[note % 5]) / 12.0f);
                melody.pluck(t, beat * 2.5f, f, 0.5f, 0.997f);
                if (bar % 2 == 1) {
                    // Odd bars add a soft sine an octave up, with slight vibrato.
                    melody.tone(t, beat * 0.95f, f * 2.0f, f * 2.0f, 0.08f, 0, 1.5f, 0.08f, 0.008f);
                }
            }
            // Track 1 alternates 0.75 and 1 beat, a 3.5-beat swung bar; track 0 stays on even
            // beats.
            t += beat * ((i % 2 == 0 && index == 1) ? 0.75f : 1.0f);
        }
        ++bar;
    }
    melody.normalize(0.6f);
    drone.normalize(0.3f);
    // Both tracks were built with the same rate and length, so their samples align index by index.
    std::vector<float> stereo(melody.samples.size() * 2);
    for (size_t i = 0; i < melody.samples.size(); ++i) {
        const float tt = float(i) / float(rate);
        // Fades in over the first 2 s and out over the last 3 s.
        const float fadeIn = std::min(1.0f, tt / 2.0f), fadeOut = std::min(1.0f, (seconds - tt) / 3.0f);
        const float g = fadeIn * fadeOut;
        stereo[2 * i] = g * (melody.samples[i] * 0.8f + drone.samples[i]);
        // The melody is louder on the left (0.8) than the right (0.6); the drone is centred.
        stereo[2 * i + 1] = g * (melody.samples[i] * 0.6f + drone.samples[i]);
    }
    return encode(stereo, rate, 2, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
}

} // namespace vendrel::tools::assetgen
