#pragma once
// FrameDecoder: rebuilds the pictures of a recording frame by frame, in one picture that every
// frame's RowPatches are applied to. Starts from the trailer's header and an all-zero picture.
#include "platform/core/BmpImage.h"
#include "recording/format/FrameRecords.h"
#include "recording/format/RecordingFileReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vornakel::recording {

class FrameDecoder {
public:
    // Throws RecordingFormatError when the trailer's header gives no picture, or one larger than
    // the frame records can describe.
    explicit FrameDecoder(const RecordingLayout& layout);

    std::uint16_t width() const { return width_; }
    std::uint16_t height() const { return height_; }
    // The picture as of the last frame applied: a whole BmpImage.
    const BmpImage& picture() const { return picture_; }

    // How many of the layout's chunks have been read so far.
    std::size_t chunksRead() const { return nextChunk_; }
    // Whether the last frame applied was the last of its chunk.
    bool atChunkEnd() const { return offset_ == chunkSize_; }

    // The header of the next frame, without applying it; empty after the last frame.
    std::optional<FrameHeader> peek();
    // Applies the next frame's RowPatches to picture() and returns its header; empty after the
    // last frame. Throws RecordingFormatError on damaged frames; picture() then holds the frames
    // applied so far.
    std::optional<FrameHeader> next();

private:
    bool loadChunkWithFrames();

    const RecordingLayout& layout_;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    BmpImage picture_;
    std::size_t nextChunk_ = 0;
    std::unique_ptr<std::uint8_t[]> chunk_;
    std::size_t chunkSize_ = 0;
    std::size_t offset_ = 0;
};

} // namespace vornakel::recording
