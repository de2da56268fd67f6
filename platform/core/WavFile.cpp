#include "platform/core/WavFile.h"

#include "platform/core/BmpImage.h"

#include <algorithm>
#include <cstring>

namespace vornakel {

std::vector<std::uint8_t> makeWavFile(int channels, int sampleRate, int bitsPerSample,
                                      std::span<const std::uint8_t> samples)
{
    const std::uint32_t blockAlign = std::uint32_t(channels * bitsPerSample / 8);
    // The RIFF sizes are 32-bit: a longer recording keeps its first 4 GB.
    const std::size_t dataSize = std::min<std::size_t>(samples.size(), 0xFFFFFFFFu - kWavHeaderSize);
    std::vector<std::uint8_t> file(kWavHeaderSize + dataSize);
    std::uint8_t* p = file.data();
    std::memcpy(p, "RIFF", 4);
    writeLe32(p + 4, std::uint32_t(36 + dataSize));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    writeLe32(p + 16, 16);
    writeLe16(p + 20, 1); // PCM
    writeLe16(p + 22, std::uint16_t(channels));
    writeLe32(p + 24, std::uint32_t(sampleRate));
    writeLe32(p + 28, std::uint32_t(sampleRate) * blockAlign);
    writeLe16(p + 32, std::uint16_t(blockAlign));
    writeLe16(p + 34, std::uint16_t(bitsPerSample));
    std::memcpy(p + 36, "data", 4);
    writeLe32(p + 40, std::uint32_t(dataSize));
    std::copy_n(samples.begin(), dataSize, p + kWavHeaderSize);
    return file;
}

bool isRecordingSoundFormat(int channels, int sampleRate, int bitsPerSample)
{
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && sampleRate >= 8000
        && sampleRate <= 48000;
}

std::int64_t WavSound::durationMs() const
{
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
        // The pad byte behind an odd-sized chunk may be missing at the very end.
        at += 8 + std::min(size + (size & 1), available);
    }
    if (!haveFormat || !isRecordingSoundFormat(sound.channels, int(sound.sampleRate), sound.bitsPerSample))
        return std::nullopt;
    const std::size_t frameBytes = std::size_t(sound.channels) * (sound.bitsPerSample / 8);
    sound.samples = sound.samples.first(sound.samples.size() - sound.samples.size() % frameBytes);
    return sound.samples.empty() ? std::nullopt : std::optional(sound);
}

} // namespace vornakel
