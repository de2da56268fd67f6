/*
 * Turns each pair of snapshots into at most one frame in FrameBuffer. checkPictures sizes the
 * pictures. encode walks the stored rows, finds each row's changed span and appends it as a
 * RowPatch. It then completes the frame with the cursor and the clock's time. When the buffer runs
 * short, completed frames go to the flush callback first and the append is tried again; a snapshot
 * whose patches still do not fit is discarded whole. lastCursor_ carries over between calls, so an
 * unchanged picture under an unmoved pointer yields no frame.
 */
#include "recording/format/FrameEncoder.h"

#include "platform/core/BmpImage.h"
#include "recording/format/RowDiff.h"

#include <cstdint>
#include <cstring>

namespace vornakel::recording {

FrameEncoder::FrameEncoder(FrameBuffer& buffer, ChunkFlush flush, ElapsedClock clock)
    : buffer_(buffer)
    , flush_(std::move(flush))
    , clock_(std::move(clock))
{
}

namespace {

// Checks that current is a BmpImage the format can carry and previous one of the same size.
EncodeResult checkPictures(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current,
                           std::uint32_t& width, std::uint32_t& height)
{
    // A picture shorter than its header cannot be sized; this check keeps the reads at offsets 18
    // and 22 inside the span.
    if (current.size() < kBmpHeaderSize)
        return EncodeResult::SnapshotMismatch;
    // The full 32-bit fields: a width of 65,536 or more must not pass as its low 16 bits.
    width = readLe32(current.data() + 18);
    height = readLe32(current.data() + 22);
    // Example: a width of 10,923 gives 32,769 bytes a row, above 32,767, so the result is
    // ScreenTooLarge however small the height.
    if (!pictureFitsFrameRecords(width, height))
        return EncodeResult::ScreenTooLarge;
    // previous must only match current's length, not its header; encode reads both at the same
    // offsets.
    if (current.size() < bmpFileSize(width, height) || previous.size() != current.size())
        return EncodeResult::SnapshotMismatch;
    // FrameWritten here only means the pictures passed; the callers return any other value as
    // their answer.
    return EncodeResult::FrameWritten;
}

} // namespace

EncodeResult FrameEncoder::addSnapshot(std::span<const std::uint8_t> previous,
                                       std::span<const std::uint8_t> current, CursorPosition cursor)
{
    std::uint32_t width = 0, height = 0;
    if (const EncodeResult checked = checkPictures(previous, current, width, height);
        checked != EncodeResult::FrameWritten)
        return checked;
    // With no update pointer, previous is left untouched, and all stored rows 0 .. height - 1 are
    // compared.
    return encode(previous.data(), nullptr, current.data(), width, 0, height, cursor);
}

EncodeResult FrameEncoder::addSnapshotRows(std::span<std::uint8_t> previous, std::span<const std::uint8_t> current,
                                           CursorPosition cursor, RowRange rows)
{
    std::uint32_t width = 0, height = 0;
    if (const EncodeResult checked = checkPictures(previous, current, width, height);
        checked != EncodeResult::FrameWritten)
        return checked;
    // bottom may equal height because the range is half-open. With top == bottom no row is walked,
    // so only a pointer move makes a frame. Example: height 100 and rows 10..20 walk stored rows
    // 80..89.
    if (rows.top > rows.bottom || rows.bottom > height)
        return EncodeResult::SnapshotMismatch;
    // The picture is stored bottom-up.
    return encode(previous.data(), previous.data(), current.data(), width, height - rows.bottom, height - rows.top,
                  cursor);
}

EncodeResult FrameEncoder::encode(const std::uint8_t* previous, std::uint8_t* update, const std::uint8_t* current,
                                  std::uint32_t width, std::size_t firstRow, std::size_t endRow, CursorPosition cursor)
{
    // stride is the step between stored rows and rowBytes the 3 bytes per pixel compared in each,
    // so bytes of a row beyond rowBytes never enter a RowPatch.
    const std::size_t stride = bmpRowStride(width);
    const std::size_t rowBytes = std::size_t(width) * 3;
    // count stays within int16 because the height was checked against 32,767.
    std::int16_t count = 0;
    for (std::size_t row = firstRow; row < endRow; ++row) {
        const std::size_t rowOffset = kBmpHeaderSize + row * stride;
        const auto span = findChangedSpan(previous + rowOffset, current + rowOffset, rowBytes);
        if (!span)
            continue;
        const std::size_t offset = rowOffset + span->first;
        // last is inclusive. The length is at most rowBytes, which pictureFitsFrameRecords keeps
        // at 32,767 or less, so it fits the signed 16-bit field.
        const auto length = std::uint16_t(span->last - span->first + 1);
        // Copied while the span is still in the cache from the comparison.
        if (update)
            std::memcpy(update + offset, current + offset, length);
        // Flushing frees room only when there are completed frames. If even then the patch does
        // not fit, the whole frame under construction is thrown away.
        if (!buffer_.hasRoomForRowPatch(length)) {
            if (buffer_.hasCompletedFrames())
                flushChunk(buffer_);
            if (!buffer_.hasRoomForRowPatch(length)) {
                buffer_.discardFrameUnderConstruction();
                return EncodeResult::FrameDoesNotFit;
            }
        }
        // Stored 1-based: a change at the first pixel byte of stored row 0 lies at offset 54 and
        // is recorded as 55.
        buffer_.appendRowPatch(std::uint32_t(offset + 1), current + offset, length);
        ++count;
    }

    // lastCursor_ changes only when a frame is written, so the pointer is compared with the last
    // position actually stored.
    if (count == 0 && cursor == lastCursor_)
        return EncodeResult::NoFrame;
    // A frame without RowPatches needs room too: a still screen and a moving pointer fill the
    // buffer ten bytes at a time.
    if (!buffer_.hasRoomToCompleteFrame() && buffer_.hasCompletedFrames())
        flushChunk(buffer_);
    // The clock is read only after all patches are in, so a frame carries the time it was
    // completed; lastElapsedMs_ feeds the trailer.
    const std::int32_t elapsed = clock_();
    buffer_.completeFrame({cursor, elapsed, count});
    lastCursor_ = cursor;
    lastElapsedMs_ = elapsed;
    return EncodeResult::FrameWritten;
}

void FrameEncoder::flushChunk(FrameBuffer& buffer)
{
    // Counted before the callback runs, so a flush that fails still counts.
    ++flushes_;
    flush_(buffer);
}

void FrameEncoder::flushCompletedFrames()
{
    // With nothing completed there is no call and no count.
    if (buffer_.hasCompletedFrames())
        flushChunk(buffer_);
}

} // namespace vornakel::recording
