/*
 * Holds blocks until the stream's start can be estimated, then emits them behind leading silence
 * or minus dropped bytes. Each time-stamped block gives one start estimate: its end time less the
 * duration of all sound seen. align() takes the median of the first few, and afterwards follow()
 * corrects the offset from a sliding window that noteEstimate() fills. add() and finish() clear
 * and refill out_ on every call.
 */
#include "platform/core/SoundAlignment.h"

#include <algorithm>

namespace vornakel {

namespace {

// Reorders values in place; for an even count it takes the upper middle value (four values give
// index 2). Callers pass a non-empty vector.
std::int64_t median(std::vector<std::int64_t>& values)
{
    auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

// Both are held at one or more, so the frame and time divisions below never divide by zero.
SoundAlignment::SoundAlignment(std::size_t frameBytes, int sampleRate, std::uint8_t silence)
    : frameBytes_(std::max<std::size_t>(frameBytes, 1))
    , sampleRate_(std::max(sampleRate, 1))
    , silence_(silence)
{
    startEstimates_.reserve(kEstimates);
}

void SoundAlignment::setOrigin(std::int64_t originUs)
{
    // Once an offset has been chosen, a new origin is ignored.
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
        if (endCapturedUs && noteEstimate(*endCapturedUs))
            follow();
        keepBytes(block);
        return out_;
    }
    // The duration of all sound seen, this block included: at 48000 Hz with 4-byte frames, 9600
    // bytes give 2400 frames or 50000 us, so a block ending at 1050000 us puts the start at
    // 1000000 us.
    const std::int64_t seenUs = bytesSeen_ / std::int64_t(frameBytes_) * 1'000'000 / sampleRate_;
    std::int64_t startUs = 0;
    // A time stamp so far off that the subtraction overflows is no measurement.
    if (endCapturedUs && startEstimates_.size() < kEstimates && !__builtin_sub_overflow(*endCapturedUs, seenUs, &startUs))
        startEstimates_.push_back(startUs);
    // Estimates are noted before aligning too, so the follow window already has data once aligning
    // is done.
    if (endCapturedUs)
        noteEstimate(*endCapturedUs);
    held_.insert(held_.end(), block.begin(), block.end());
    const std::int64_t heldUs = std::int64_t(held_.size() / frameBytes_) * 1'000'000 / sampleRate_;
    // Without an origin or enough estimates, aligning waits until 2 s of sound are held and then
    // uses whatever it has.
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

// A capture that starts after the origin gives a positive lateness and leading silence: a start
// 20000 us late at 48000 Hz is 960 frames of silence. An earlier start becomes bytes to drop. With
// no origin, no estimate or an implausible lateness, the offset is 0 and startInUseUs_ stays
// empty, which keeps follow() off.
void SoundAlignment::align()
{
    std::int64_t offset = 0;
    if (originUs_ && !startEstimates_.empty()) {
        const std::int64_t startUs = median(startEstimates_);
        std::int64_t lateUs = 0;
        if (!__builtin_sub_overflow(startUs, *originUs_, &lateUs) && lateUs > -kMaxOffsetUs && lateUs < kMaxOffsetUs) {
            offset = usToFrames(lateUs);
            startInUseUs_ = startUs;
        }
    }
    offsetFrames_ = offset;
    if (offset > 0)
        out_.assign(std::size_t(offset) * frameBytes_, silence_);
    else
        bytesToDrop_ = -offset * std::int64_t(frameBytes_);
    keepBytes(held_);
    // Swapping with an empty vector releases the held memory, which clear() would keep.
    std::vector<std::uint8_t>().swap(held_);
}

bool SoundAlignment::noteEstimate(std::int64_t endCapturedUs)
{
    // Some sources deliver a few frames at a time: a bounded number of estimates is kept.
    const std::int64_t framesSeen = bytesSeen_ / std::int64_t(frameBytes_);
    const std::int64_t windowFrames = usToFrames(kFollowWindowUs);
    std::int64_t startUs = 0;
    // An estimate closer than a 64th of the window to the last one is skipped: at 48000 Hz, that
    // means 750 frames. Estimates older than the window are popped from the front.
    if ((!recent_.empty() && framesSeen - recent_.back().framesSeen < windowFrames / kFollowEstimates) ||
        __builtin_sub_overflow(endCapturedUs, framesSeen * 1'000'000 / sampleRate_, &startUs))
        return false;
    recent_.push_back({framesSeen, startUs});
    while (recent_.front().framesSeen <= framesSeen - windowFrames)
        recent_.pop_front();
    return true;
}

void SoundAlignment::follow()
{
    if (!startInUseUs_ || recent_.size() < kEstimates)
        return;
    std::vector<std::int64_t> starts;
    starts.reserve(recent_.size());
    for (const Estimate& estimate : recent_)
        starts.push_back(estimate.startUs);
    std::int64_t movedUs = 0;
    if (__builtin_sub_overflow(median(starts), *startInUseUs_, &movedUs) || movedUs <= -kMaxOffsetUs ||
        movedUs >= kMaxOffsetUs)
        return;
    if (movedUs > -kFollowToleranceUs && movedUs < kFollowToleranceUs)
        return;
    // Later capture than assumed: the sound from here on is put later by silence; earlier: the
    // bytes that stand for time already covered go.
    const std::int64_t frames = usToFrames(movedUs);
    const std::int64_t bytes = frames * std::int64_t(frameBytes_);
    if (bytes > 0) {
        // Silence first cancels bytes still due to be dropped, so a pending drop and a later delay
        // net out.
        const std::int64_t cancelled = std::min(bytes, bytesToDrop_);
        bytesToDrop_ -= cancelled;
        out_.insert(out_.end(), std::size_t(bytes - cancelled), silence_);
    } else {
        bytesToDrop_ -= bytes;
    }
    *offsetFrames_ += frames;
    *startInUseUs_ += frames * 1'000'000 / sampleRate_;
}

// Truncates toward zero, so an offset shorter than one frame becomes 0.
std::int64_t SoundAlignment::usToFrames(std::int64_t us) const { return us * sampleRate_ / 1'000'000; }

void SoundAlignment::keepBytes(std::span<const std::uint8_t> bytes)
{
    // Counted in bytes: a block need not hold whole sample frames, and dropping one byte too many
    // would shift every sample after it.
    const std::size_t drop = std::min(bytes.size(), std::size_t(bytesToDrop_));
    bytesToDrop_ -= std::int64_t(drop);
    out_.insert(out_.end(), bytes.begin() + std::ptrdiff_t(drop), bytes.end());
}

} // namespace vornakel
