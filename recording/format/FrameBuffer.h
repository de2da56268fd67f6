#pragma once
// FrameBuffer: the working buffer that frames are built in. From its start it holds the completed
// frames not yet flushed (0 .. S-1), the 10 bytes kept for the FrameHeader of the frame under
// construction (at S), then that frame's RowPatches so far (up to P).
#include "recording/format/FrameRecords.h"
#include "recording/format/PageBuffer.h"
#include "recording/format/PagePrefaulter.h"
#include "recording/format/RecordingFileLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace vornakel::recording {

class FrameBuffer {
public:
    // Allocated once per recording; the capacity is smaller only in tests.
    explicit FrameBuffer(std::size_t capacity = kFrameBufferCapacity);

    std::size_t capacity() const { return capacity_; }
    std::size_t frameStart() const { return frameStart_; }       // S
    std::size_t writePosition() const { return writePosition_; } // P

    // The completed frames: what the next flush compresses, in place.
    std::span<const std::uint8_t> completedFrames() const { return {data_.data(), frameStart_}; }
    bool hasCompletedFrames() const { return frameStart_ != 0; }
    // The elapsed time of the last frame completed, which ends completedFrames(); 0 before the first.
    std::int32_t lastCompletedElapsedMs() const { return lastCompletedElapsedMs_; }
    // After a flush: moves the frame under construction to the front (S = 0).
    void dropCompletedFrames();

    // The completed frames with the storage that holds them, handed over to be flushed elsewhere.
    struct Handover {
        PageBuffer storage;
        std::size_t size = 0; // the frames are the first `size` bytes of storage
        std::int32_t lastElapsedMs = 0;
        std::span<const std::uint8_t> frames() const { return {storage.data(), size}; }
    };
    // Hands the completed frames over and goes on in `fresh` (of the same capacity, its bytes
    // unused), with the frame under construction moved to its start: a flush without copying them.
    Handover handOverCompletedFrames(PageBuffer fresh);

    // From now on the pages up to `ahead` bytes in front of the write position are made on a
    // thread of their own before the RowPatches reach them (ahead 0: no longer).
    void prefaultAhead(std::size_t ahead);

    // Whether a RowPatch of that length still leaves room for the next FrameHeader.
    bool hasRoomForRowPatch(std::size_t length) const;
    void appendRowPatch(std::uint32_t start, const std::uint8_t* bytes, std::uint16_t length)
    {
        std::uint8_t* out = data_.data() + writePosition_;
        writeRowPatchHeader(out, {std::int32_t(start), std::int16_t(length)});
        std::memcpy(out + kRowPatchHeaderSize, bytes, length);
        writePosition_ += kRowPatchHeaderSize + length;
        if (writePosition_ > prefaultFrom_)
            prefaultFurther();
    }
    // Whether completing the frame under construction leaves room for the next one's header.
    bool hasRoomToCompleteFrame() const { return writePosition_ + kFrameHeaderSize <= capacity_; }
    // Writes the header into the kept bytes; the next frame starts behind the last RowPatch.
    // Throws std::length_error without that room (flush first).
    void completeFrame(const FrameHeader& header);
    // Forgets the RowPatches of the frame under construction.
    void discardFrameUnderConstruction() { writePosition_ = frameStart_ + kFrameHeaderSize; }

private:
    void prefaultFurther();

    std::size_t capacity_;
    PageBuffer data_;
    std::int32_t lastCompletedElapsedMs_ = 0;
    std::size_t frameStart_ = 0;
    std::size_t writePosition_ = kFrameHeaderSize;
    std::unique_ptr<PagePrefaulter> prefaulter_;
    std::size_t ahead_ = 0;
    // Once the write position passes this, the next pages are asked for.
    std::size_t prefaultFrom_ = SIZE_MAX;
};

} // namespace vornakel::recording
