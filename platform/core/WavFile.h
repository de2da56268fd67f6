#pragma once
// PCM WAV files: the 44-byte RIFF header and the samples behind it. Pure code: no Qt, no X11.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vornakel {

inline constexpr std::size_t kWavHeaderSize = 44;

// A whole PCM WAV file of the given format holding the samples as they are (interleaved,
// little-endian 16-bit or unsigned 8-bit).
std::vector<std::uint8_t> makeWavFile(int channels, int sampleRate, int bitsPerSample,
                                      std::span<const std::uint8_t> samples);

} // namespace vornakel
