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

} // namespace vornakel
