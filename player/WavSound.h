#pragma once
// The PCM samples of a WAV file and their format.
#include <cstdint>
#include <optional>
#include <span>

namespace vornakel::player {

struct WavSound {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0; // 8 or 16
    std::span<const std::uint8_t> samples;

    std::int64_t durationMs() const;
};

// Empty when the bytes are not a PCM WAV file of 8 or 16 bits that can be played.
std::optional<WavSound> parseWav(std::span<const std::uint8_t> wav);

} // namespace vornakel::player
