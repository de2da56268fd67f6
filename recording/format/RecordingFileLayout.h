#pragma once
// Fixed parts of a RecordingFile: the player head, the markers, the trailer and the closing block.
// A RecordingFile is PlayerImage, DataMarker, zero or more chunks (compressed frames followed by the
// chunk separator), the trailer, DataMarker again, the compressed WAV, the audio end marker and
// RecordingTail. Pure code: no Qt, no X11.
#include "platform/core/BmpImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace vornakel::recording {

inline constexpr std::size_t kPlayerImageSize = 154'112;
inline constexpr std::size_t kRecordingTailSize = 596'735;
inline constexpr std::size_t kFrameBufferCapacity = 160'000'000;

inline constexpr std::array<std::uint8_t, 20> kDataMarker = {
    0x8B, 0xEC, 0x8B, 0x4D, 0x8B, 0x7D, 0x8B, 0xF7, 0x81, 0xE6,
    0xC1, 0xEF, 0x85, 0xC9, 0xE9, 0xF3, 0x83, 0x7D, 0x86, 0xE2};
inline constexpr std::string_view kChunkSeparator = "(0^_^0)";
inline constexpr std::string_view kAudioEndMarker = "luYinWenJian";

// Elapsed milliseconds of the last frame, then the 54-byte BMP header that sizes every picture.
inline constexpr std::size_t kTrailerSize = 4 + kBmpHeaderSize;

struct Trailer {
    std::int32_t lastElapsedMs = 0;
    std::array<std::uint8_t, kBmpHeaderSize> header{};
};

// The trailer of a recording: the header of its last snapshot, or, when the recording was stopped
// before its first snapshot, the header of a picture of the screen's size, so that the file always
// carries a full header that the player can size its window by.
Trailer makeTrailer(std::int32_t lastElapsedMs, std::span<const std::uint8_t> lastSnapshot,
                    std::uint32_t screenWidth, std::uint32_t screenHeight);

// Thrown by the reading side for files that are not whole RecordingFiles.
class RecordingFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vornakel::recording
