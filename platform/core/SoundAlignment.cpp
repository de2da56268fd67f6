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
    bytesSeen_ += std::int64_t(block.size());
    if (offsetFrames_) {
        keepBytes(block);
        return out_;
    }
    const std::int64_t seenUs = bytesSeen_ / std::int64_t(frameBytes_) * 1'000'000 / sampleRate_;
    std::int64_t startUs = 0;
    // A time stamp so far off that the subtraction overflows is no measurement.
    if (endCapturedUs && startEstimates_.size() < kEstimates && !__builtin_sub_overflow(*endCapturedUs, seenUs, &startUs))
        startEstimates_.push_back(startUs);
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
        std::int64_t lateUs = 0;
        if (!__builtin_sub_overflow(*middle, *originUs_, &lateUs) && lateUs > -kMaxOffsetUs && lateUs < kMaxOffsetUs)
            offset = lateUs * sampleRate_ / 1'000'000;
    }
    offsetFrames_ = offset;
    if (offset > 0)
        out_.assign(std::size_t(offset) * frameBytes_, silence_);
    else
        bytesToDrop_ = -offset * std::int64_t(frameBytes_);
    keepBytes(held_);
    std::vector<std::uint8_t>().swap(held_);
}

void SoundAlignment::keepBytes(std::span<const std::uint8_t> bytes)
{
    // Counted in bytes: a block need not hold whole sample frames, and dropping one byte too many
    // would shift every sample after it.
    const std::size_t drop = std::min(bytes.size(), std::size_t(bytesToDrop_));
    bytesToDrop_ -= std::int64_t(drop);
    out_.insert(out_.end(), bytes.begin() + std::ptrdiff_t(drop), bytes.end());
}

} // namespace vornakel
