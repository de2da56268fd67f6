#include "platform/core/SoundAlignment.h"

#include <algorithm>

namespace vornakel {

SoundAlignment::SoundAlignment(std::size_t frameBytes, int sampleRate, std::uint8_t silence)
    : frameBytes_(std::max<std::size_t>(frameBytes, 1))
    , sampleRate_(std::max(sampleRate, 1))
    , silence_(silence)
{
    startEstimates_.reserve(kEstimates);
}

void SoundAlignment::setOrigin(std::int64_t originUs)
{
    if (!offsetFrames_)
        originUs_ = originUs;
}

std::optional<std::int64_t> SoundAlignment::offsetFrames() const { return offsetFrames_; }

std::span<const std::uint8_t> SoundAlignment::add(std::span<const std::uint8_t> block,
                                                  std::optional<std::int64_t> endCapturedUs)
{
    out_.clear();
    framesSeen_ += std::int64_t(block.size() / frameBytes_);
    if (offsetFrames_) {
        keepBytes(block);
        return out_;
    }
    if (endCapturedUs && startEstimates_.size() < kEstimates)
        startEstimates_.push_back(*endCapturedUs - framesSeen_ * 1'000'000 / sampleRate_);
    held_.insert(held_.end(), block.begin(), block.end());
    const std::int64_t heldUs = std::int64_t(held_.size() / frameBytes_) * 1'000'000 / sampleRate_;
    if ((originUs_ && startEstimates_.size() >= kEstimates) || heldUs >= kMaxHeldUs)
        align();
    return out_;
}

std::span<const std::uint8_t> SoundAlignment::finish()
{
    out_.clear();
    if (!offsetFrames_)
        align();
    return out_;
}

void SoundAlignment::align()
{
    std::int64_t offset = 0;
    if (originUs_ && !startEstimates_.empty()) {
        auto middle = startEstimates_.begin() + std::ptrdiff_t(startEstimates_.size() / 2);
        std::nth_element(startEstimates_.begin(), middle, startEstimates_.end());
        const std::int64_t lateUs = *middle - *originUs_;
        if (lateUs > -kMaxOffsetUs && lateUs < kMaxOffsetUs)
            offset = lateUs * sampleRate_ / 1'000'000;
    }
    offsetFrames_ = offset;
    if (offset > 0)
        out_.assign(std::size_t(offset) * frameBytes_, silence_);
    else
        framesToDrop_ = -offset;
    keepBytes(held_);
    std::vector<std::uint8_t>().swap(held_);
}

void SoundAlignment::keepBytes(std::span<const std::uint8_t> bytes)
{
    const std::size_t drop = std::min(bytes.size(), std::size_t(framesToDrop_) * frameBytes_);
    framesToDrop_ -= std::int64_t(drop / frameBytes_);
    out_.insert(out_.end(), bytes.begin() + std::ptrdiff_t(drop), bytes.end());
}

} // namespace vornakel
