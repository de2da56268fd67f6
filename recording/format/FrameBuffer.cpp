#include "recording/format/FrameBuffer.h"

#include <algorithm>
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
    prefaultFurther();
}

FrameBuffer::Handover FrameBuffer::handOverCompletedFrames(PageBuffer fresh)
{
    if (fresh.size() != capacity_)
        throw std::invalid_argument("FrameBuffer storage of the wrong size");
    // The prefaulter leaves the old storage before it changes hands.
    if (prefaulter_)
        prefaulter_->cancel();
    std::memcpy(fresh.data(), data_.data() + frameStart_, writePosition_ - frameStart_);
    Handover handover{std::move(data_), frameStart_, lastCompletedElapsedMs_};
    data_ = std::move(fresh);
    writePosition_ -= frameStart_;
    frameStart_ = 0;
    prefaultFurther();
    return handover;
}

bool FrameBuffer::hasRoomForRowPatch(std::size_t length) const
{
    return writePosition_ + kRowPatchHeaderSize + length + kFrameHeaderSize <= capacity_;
}

void FrameBuffer::prefaultAhead(std::size_t ahead)
{
    ahead_ = ahead;
    if (ahead == 0) {
        prefaulter_.reset();
        prefaultFrom_ = SIZE_MAX;
        return;
    }
    if (!prefaulter_)
        prefaulter_ = std::make_unique<PagePrefaulter>();
    prefaultFurther();
}

void FrameBuffer::prefaultFurther()
{
    if (!prefaulter_) {
        prefaultFrom_ = SIZE_MAX;
        return;
    }
    // Asked again when half of what was asked is written: a new request takes over from the old.
    const std::size_t end = std::min(capacity_, writePosition_ + ahead_);
    prefaulter_->request(data_.data() + writePosition_, data_.data() + end);
    prefaultFrom_ = end == capacity_ ? SIZE_MAX : writePosition_ + ahead_ / 2;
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
