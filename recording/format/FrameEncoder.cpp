#include "recording/format/FrameEncoder.h"

#include "platform/core/BmpImage.h"
#include "recording/format/RowDiff.h"

#include <cstdint>

namespace vornakel::recording {

FrameEncoder::FrameEncoder(FrameBuffer& buffer, ChunkFlush flush, ElapsedClock clock)
    : buffer_(buffer)
    , flush_(std::move(flush))
    , clock_(std::move(clock))
{
}

EncodeResult FrameEncoder::addSnapshot(std::span<const std::uint8_t> previous,
                                       std::span<const std::uint8_t> current, CursorPosition cursor)
{
    if (current.size() < kBmpHeaderSize)
        return EncodeResult::SnapshotMismatch;
    // The full 32-bit fields: a width of 65,536 or more must not pass as its low 16 bits.
    const std::uint32_t width = readLe32(current.data() + 18);
    const std::uint32_t height = readLe32(current.data() + 22);
    if (!pictureFitsFrameRecords(width, height))
        return EncodeResult::ScreenTooLarge;
    const std::size_t stride = bmpRowStride(width);
    if (current.size() < bmpFileSize(width, height) || previous.size() != current.size())
        return EncodeResult::SnapshotMismatch;

    const std::size_t rowBytes = std::size_t(width) * 3;
    std::int16_t count = 0;
    for (std::size_t row = 0; row < height; ++row) {
        const std::size_t rowOffset = kBmpHeaderSize + row * stride;
        const auto span = findChangedSpan(previous.data() + rowOffset, current.data() + rowOffset, rowBytes);
        if (!span)
            continue;
        const std::size_t offset = rowOffset + span->first;
        const auto length = std::uint16_t(span->last - span->first + 1);
        if (!buffer_.hasRoomForRowPatch(length)) {
            if (buffer_.hasCompletedFrames())
                flush_(buffer_);
            if (!buffer_.hasRoomForRowPatch(length)) {
                buffer_.discardFrameUnderConstruction();
                return EncodeResult::FrameDoesNotFit;
            }
        }
        buffer_.appendRowPatch(std::uint32_t(offset + 1), current.data() + offset, length);
        ++count;
    }

    if (count == 0 && cursor == lastCursor_)
        return EncodeResult::NoFrame;
    // A frame without RowPatches needs room too: a still screen and a moving pointer fill the
    // buffer ten bytes at a time.
    if (!buffer_.hasRoomToCompleteFrame() && buffer_.hasCompletedFrames())
        flush_(buffer_);
    const std::int32_t elapsed = clock_();
    buffer_.completeFrame({cursor, elapsed, count});
    lastCursor_ = cursor;
    lastElapsedMs_ = elapsed;
    return EncodeResult::FrameWritten;
}

void FrameEncoder::flushCompletedFrames()
{
    if (buffer_.hasCompletedFrames())
        flush_(buffer_);
}

} // namespace vornakel::recording
