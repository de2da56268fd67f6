#pragma once
// Decodes a whole RecordingFile at once: every frame's picture, the trailer and the WAV bytes.
// Holds a full picture per frame, so it suits short recordings and checks; the player streams
// through FrameDecoder instead.
#include "platform/core/BmpImage.h"
#include "recording/format/FrameRecords.h"
#include "recording/format/RecordingFileLayout.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vornakel::recording {

struct DecodedFrame {
    FrameHeader header; // cursor position, elapsed ms, RowPatch count
    BmpImage picture;   // the screen as snapshot for this frame
};

struct DecodedRecording {
    std::vector<DecodedFrame> frames;
    Trailer trailer;
    std::vector<std::uint8_t> wav;
};

// Throws RecordingFormatError for files that are not whole RecordingFiles.
DecodedRecording decodeRecording(std::span<const std::uint8_t> file);

} // namespace vornakel::recording
