#pragma once
// Lines a captured sound stream up with a time origin, so that its first kept sample stands for
// that moment: the stream's blocks carry the moment their last sample was captured, from which the
// capture moment of the stream's first sample is estimated; sound from before the origin is
// dropped, and silence fills in for the time between the origin and the start of capture. The
// offset is found from the first blocks, and afterwards follows the blocks' times when they
// settle elsewhere (a source whose latency moved, a clock that drifts): silence is put in or
// frames are dropped there. Pure code: no Qt, no X11.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace vornakel {

class SoundAlignment {
public:
    // frameBytes: bytes of one sample frame (all channels); silence: the byte value of silence
    // (0x80 for unsigned 8-bit samples, 0 for signed 16-bit).
    SoundAlignment(std::size_t frameBytes, int sampleRate, std::uint8_t silence);

    // The moment, in microseconds of the capture clock, that the first kept sample stands for.
    // Blocks are held until it is known (or until they add up to kMaxHeldUs).
    void setOrigin(std::int64_t originUs);
    // A block read from the stream, whose last sample was captured at endCapturedUs, when that is
    // known. Returns the bytes to keep now, in order: possibly none, possibly more than the block.
    // The span stays valid until the next call.
    std::span<const std::uint8_t> add(std::span<const std::uint8_t> block, std::optional<std::int64_t> endCapturedUs);
    // At the end of the stream: what is still held, aligned when the origin is known, else as it is.
    std::span<const std::uint8_t> finish();

    // The offset applied so far, in sample frames: positive for silence put in, negative for frames
    // dropped. Nothing before it has been found.
    std::optional<std::int64_t> offsetFrames() const;

    // Blocks held before aligning, at most: a stream whose start cannot be told by then is kept as
    // it comes.
    static constexpr std::int64_t kMaxHeldUs = 2'000'000;
    // Estimates of the stream's start taken before aligning (their median is used).
    static constexpr std::size_t kEstimates = 5;
    // A larger offset is no measurement but a broken clock or latency: it is not applied.
    static constexpr std::int64_t kMaxOffsetUs = 10'000'000;
    // Once aligned, the median of the estimates of the last kFollowWindowUs of sound is compared
    // with the start in use; a difference beyond kFollowToleranceUs is made up at once. One stray
    // time stamp moves nothing, and small jitter never cuts the sound.
    static constexpr std::int64_t kFollowWindowUs = 1'000'000;
    static constexpr std::int64_t kFollowToleranceUs = 15'000;
    static constexpr std::int64_t kFollowEstimates = 64; // in the window, at most

private:
    struct Estimate {
        std::int64_t framesSeen; // the stream's frames up to the block it came with
        std::int64_t startUs;    // when the stream's first frame was captured, by that block
    };

    void align();
    // Keeps the block's estimate of the stream's start in the window; false when it was left out.
    bool noteEstimate(std::int64_t endCapturedUs);
    void follow();
    void keepBytes(std::span<const std::uint8_t> bytes);
    std::int64_t usToFrames(std::int64_t us) const;

    std::size_t frameBytes_;
    int sampleRate_;
    std::uint8_t silence_;
    std::optional<std::int64_t> originUs_;
    std::vector<std::int64_t> startEstimates_;
    std::int64_t bytesSeen_ = 0;
    std::vector<std::uint8_t> held_;
    std::vector<std::uint8_t> out_;
    std::optional<std::int64_t> offsetFrames_;
    std::int64_t bytesToDrop_ = 0;
    // The stream start the offset stands for, once aligned, and the estimates of the last blocks.
    std::optional<std::int64_t> startInUseUs_;
    std::deque<Estimate> recent_;
};

} // namespace vornakel
