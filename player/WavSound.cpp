/*
 * Reads a RIFF WAVE buffer by walking its chunks: the fmt chunk gives channels, rate and sample
 * size, and the data chunk's bytes become the samples. The samples stay a view into the given
 * buffer, so that buffer must outlive the WavSound.
 */
#include "player/WavSound.h"

#include "platform/core/BmpImage.h"

#include <algorithm>
#include <cstring>

namespace vornakel::player {

std::int64_t WavSound::durationMs() const
{
    // Stereo 16-bit sound at 44100 Hz is 176400 bytes per second, so 352800 bytes last 2000 ms; a
    // zero format gives 0.
    const std::int64_t bytesPerSecond = std::int64_t(sampleRate) * channels * (bitsPerSample / 8);
    return bytesPerSecond == 0 ? 0 : std::int64_t(samples.size()) * 1000 / bytesPerSecond;
}

std::optional<WavSound> parseWav(std::span<const std::uint8_t> wav)
{
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavSound sound;
    bool haveFormat = false;
    std::size_t at = 12;
    while (wav.size() - at >= 8) {
        const std::uint8_t* chunk = wav.data() + at;
        const std::size_t size = readLe32(chunk + 4);
        const std::size_t available = wav.size() - at - 8;
        // The fmt chunk must claim and hold 16 bytes; channels, rate and bits sit at offsets 2, 4
        // and 14 of its body.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
            if (readLe16(chunk + 8) != 1) // PCM only
                return std::nullopt;
            sound.channels = readLe16(chunk + 10);
            sound.sampleRate = readLe32(chunk + 12);
            sound.bitsPerSample = readLe16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A recorder that stopped abruptly may leave the size too large: keep what is there.
            sound.samples = wav.subspan(at + 8, std::min(size, available));
            break;
        }
        if (size > available)
            return std::nullopt;
        // Chunks are padded to an even size; any earlier chunk claiming more bytes than remain
        // rejects the file.
        at += 8 + size + (size & 1);
    }
    const bool playable = haveFormat && (sound.channels == 1 || sound.channels == 2) && sound.sampleRate > 0
        && (sound.bitsPerSample == 8 || sound.bitsPerSample == 16) && !sound.samples.empty();
    return playable ? std::optional(sound) : std::nullopt;
}

} // namespace vornakel::player
