#include "recording/format/FrameBuffer.h"

#include <cstring>
#include <stdexcept>

namespace vornakel::recording {

FrameBuffer::FrameBuffer(std::size_t capacity)
    : capacity_(capacity)
{
    // One header plus the room always kept free for the next one.
    if (capacity < 2 * kFrameHeaderSize)
        throw std::invalid_argument("FrameBuffer capacity too small");
    // Pages that are never written are never touched: a short recording costs little memory.
    data_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
}

void FrameBuffer::dropCompletedFrames()
{
    std::memmove(data_.get(), data_.get() + frameStart_, writePosition_ - frameStart_);
    writePosition_ -= frameStart_;
    frameStart_ = 0;
}

bool FrameBuffer::hasRoomForRowPatch(std::size_t length) const
{
    return writePosition_ + kRowPatchHeaderSize + length + kFrameHeaderSize <= capacity_;
}

void FrameBuffer::appendRowPatch(std::uint32_t start, const std::uint8_t* bytes, std::uint16_t length)
{
    std::uint8_t* out = data_.get() + writePosition_;
    writeRowPatchHeader(out, {std::int32_t(start), std::int16_t(length)});
    std::memcpy(out + kRowPatchHeaderSize, bytes, length);
    writePosition_ += kRowPatchHeaderSize + length;
}

void FrameBuffer::completeFrame(const FrameHeader& header)
{
    if (!hasRoomToCompleteFrame())
        throw std::length_error("no room for the next FrameHeader");
    writeFrameHeader(data_.get() + frameStart_, header);
    frameStart_ = writePosition_;
    writePosition_ = frameStart_ + kFrameHeaderSize;
}

} // namespace vornakel::recording
