#pragma once
// FrameEncoder: the frame-difference step that the recording thread runs once per snapshot.
//
// The thread keeps PreviousSnapshot and CurrentSnapshot itself: before the first pass
// PreviousSnapshot is all zero bytes as long as a snapshot of the screen; after every pass,
// whatever addSnapshot returned, it copies CurrentSnapshot into PreviousSnapshot. When addSnapshot
// reports an error, the thread leaves its loop and finishes the file as usual: the frames written so
// far stay playable.
#include "recording/format/FrameBuffer.h"
#include "recording/format/FrameRecords.h"

#include <cstdint>
#include <functional>
#include <span>

namespace vornakel::recording {

enum class EncodeResult {
    NoFrame,          // nothing changed and the pointer did not move: nothing was written
    FrameWritten,     // a frame was completed in FrameBuffer
    FrameDoesNotFit,  // the changes of this snapshot exceed FrameBuffer; nothing of it was kept
    ScreenTooLarge,   // 3 x width or the height exceeds the 16-bit fields of the format
    SnapshotMismatch, // the snapshots are not BmpImages of one and the same size
};

class FrameEncoder {
public:
    // Called when FrameBuffer would overflow and it holds completed frames; it must append them
    // to the file and drop them (RecordingFileWriter::flush).
    using ChunkFlush = std::function<void(FrameBuffer&)>;
    // Milliseconds since the recording started, as a 32-bit difference of the millisecond
    // counter; read only when a frame is written.
    using ElapsedClock = std::function<std::int32_t()>;

    FrameEncoder(FrameBuffer& buffer, ChunkFlush flush, ElapsedClock clock);

    // Compares current with previous row by row and appends a frame when a row changed or the
    // pointer moved since the last frame written. `cursor` is the pointer position read just
    // before the snapshot was taken, low 16 bits of each coordinate.
    EncodeResult addSnapshot(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current,
                             CursorPosition cursor);

    // Rows of a picture counted from its top: top .. bottom - 1.
    struct RowRange {
        std::uint32_t top = 0;
        std::uint32_t bottom = 0;
    };
    // The same frame as addSnapshot, for a current that differs from previous only in `rows`:
    // only those rows are compared, and each changed span is copied into previous as it is
    // stored, so that afterwards previous equals current (unless an error is returned; the
    // frame loop ends then). Rows outside the picture give SnapshotMismatch.
    EncodeResult addSnapshotRows(std::span<std::uint8_t> previous, std::span<const std::uint8_t> current,
                                 CursorPosition cursor, RowRange rows);

    // Hands the completed frames to the flush now, however few: a chunk is a chunk whatever its
    // size. Does nothing when none is complete.
    void flushCompletedFrames();

    // How many times the completed frames were handed to the flush, for whatever reason.
    std::uint64_t flushes() const { return flushes_; }

    // The elapsed time of the last frame written (0 before the first): the trailer's value.
    std::int32_t lastElapsedMs() const { return lastElapsedMs_; }

private:
    void flushChunk(FrameBuffer& buffer);
    // Stored rows firstRow .. endRow - 1 (bottom-up, as in the file); update, when given, is
    // previous and takes every changed span.
    EncodeResult encode(const std::uint8_t* previous, std::uint8_t* update, const std::uint8_t* current,
                        std::uint32_t width, std::size_t firstRow, std::size_t endRow, CursorPosition cursor);

    FrameBuffer& buffer_;
    ChunkFlush flush_;
    ElapsedClock clock_;
    CursorPosition lastCursor_;
    std::int32_t lastElapsedMs_ = 0;
    std::uint64_t flushes_ = 0;
};

} // namespace vornakel::recording
