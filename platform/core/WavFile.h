#pragma once
// PCM WAV files: the 44-byte RIFF header and the samples behind it. Pure code: no Qt, no X11.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vornakel {

inline constexpr std::size_t kWavHeaderSize = 44;

// A whole PCM WAV file of the given format holding the samples as they are (interleaved,
// little-endian 16-bit or unsigned 8-bit).
std::vector<std::uint8_t> makeWavFile(int channels, int sampleRate, int bitsPerSample,
                                      std::span<const std::uint8_t> samples);

// The formats that recordings keep their sound in: 1 or 2 channels, 8 or 16 bits, 8000 to
// 48000 samples a second.
bool isRecordingSoundFormat(int channels, int sampleRate, int bitsPerSample);

// The samples of a PCM WAV file and their format.
struct WavSound {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::span<const std::uint8_t> samples; // whole sample frames only

    std::int64_t durationMs() const;
};

// The sound of a PCM WAV file in one of the recording formats; empty when the bytes are not
// such a file or hold no samples. The samples point into `wav`.
std::optional<WavSound> parseWav(std::span<const std::uint8_t> wav);

} // namespace vornakel
