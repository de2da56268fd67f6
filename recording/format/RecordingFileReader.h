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

// Whether the file holds recording data behind its player: DataMarker at its place.
bool hasRecordingHead(std::span<const std::uint8_t> file);

// The chunks behind the head, as far as each is a whole compressed block followed by the separator:
// in a file cut off in its frames, the chunks before the cut.
std::vector<std::span<const std::uint8_t>> readChunks(std::span<const std::uint8_t> file);

// `file` is the whole RecordingFile, PlayerImage included; its data begins after the first
// kPlayerImageSize bytes. The spans point into `file`. Throws RecordingFormatError.
RecordingLayout readRecordingLayout(std::span<const std::uint8_t> file);

// Sound beyond the pictures' end that a recording plays.
inline constexpr std::uint64_t kSoundBeyondPicturesMs = 5000;

// The WAV file of the recording, as far as it plays: up to kSoundBeyondPicturesMs after the
// trailer's time. The sound is decompressed only that far; what lies behind is neither made nor
// checked, so a sound part that claims gigabytes costs no more than the pictures' length.
// Throws RecordingFormatError when the sound part is empty or damaged; the frames may still be
// whole.
std::vector<std::uint8_t> decompressAudio(const RecordingLayout& layout);

} // namespace vornakel::recording
