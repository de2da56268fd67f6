#pragma once
// Finds the parts of a RecordingFile. Chunks and audio are told from the bytes around them by
// decoding their self-delimiting compressed blocks, never by searching for the markers, which may
// also occur inside compressed data.
#include "recording/format/RecordingFileLayout.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vornakel::recording {

struct RecordingLayout {
    std::vector<std::span<const std::uint8_t>> chunks; // compressed blocks, separators left out
    Trailer trailer;
    std::span<const std::uint8_t> compressedAudio;
};

// `file` is the whole RecordingFile, PlayerImage included; its data begins after the first
// kPlayerImageSize bytes. The spans point into `file`. Throws RecordingFormatError.
RecordingLayout readRecordingLayout(std::span<const std::uint8_t> file);

// The WAV file of the recording. Throws RecordingFormatError when the sound part is empty or
// damaged; the frames may still be whole.
std::vector<std::uint8_t> decompressAudio(const RecordingLayout& layout);

} // namespace vornakel::recording
