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
    data_ = PageBuffer(capacity);
}

void FrameBuffer::dropCompletedFrames()
{
    std::memmove(data_.data(), data_.data() + frameStart_, writePosition_ - frameStart_);
    writePosition_ -= frameStart_;
    frameStart_ = 0;
}

FrameBuffer::Handover FrameBuffer::handOverCompletedFrames(PageBuffer fresh)
{
    if (fresh.size() != capacity_)
        throw std::invalid_argument("FrameBuffer storage of the wrong size");
    std::memcpy(fresh.data(), data_.data() + frameStart_, writePosition_ - frameStart_);
    Handover handover{std::move(data_), frameStart_, lastCompletedElapsedMs_};
    data_ = std::move(fresh);
    writePosition_ -= frameStart_;
    frameStart_ = 0;
    return handover;
}

bool FrameBuffer::hasRoomForRowPatch(std::size_t length) const
{
    return writePosition_ + kRowPatchHeaderSize + length + kFrameHeaderSize <= capacity_;
}

void FrameBuffer::appendRowPatch(std::uint32_t start, const std::uint8_t* bytes, std::uint16_t length)
{
    std::uint8_t* out = data_.data() + writePosition_;
    writeRowPatchHeader(out, {std::int32_t(start), std::int16_t(length)});
    std::memcpy(out + kRowPatchHeaderSize, bytes, length);
    writePosition_ += kRowPatchHeaderSize + length;
}

void FrameBuffer::completeFrame(const FrameHeader& header)
{
    if (!hasRoomToCompleteFrame())
        throw std::length_error("no room for the next FrameHeader");
    writeFrameHeader(data_.data() + frameStart_, header);
    lastCompletedElapsedMs_ = header.elapsedMs;
    frameStart_ = writePosition_;
    writePosition_ = frameStart_ + kFrameHeaderSize;
}

} // namespace vornakel::recording
