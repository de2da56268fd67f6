#pragma once
// One recording stream from the sound server's default input, over PulseAudio's asynchronous API:
// unlike the simple API it tells when each block was captured, early sources included (a sink's
// monitor hands over what it plays before it is heard, a negative latency).
//
// Thread-safety: everything but cancel() belongs to one thread, the one that reads. cancel() may
// be called from any thread while the object exists.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

struct pa_mainloop;
struct pa_context;
struct pa_stream;

namespace vornakel {

class PulseCapture {
public:
    PulseCapture();
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // Connects and starts capturing; false when no sound server took the stream. sampleSize is 8
    // (unsigned) or 16 (signed, little-endian) bits; blocks come in about fragmentBytes at a time.
    bool open(int channels, int sampleRate, int sampleSize, std::uint32_t fragmentBytes);

    // Called with each block in order and the moment, in microseconds of CLOCK_MONOTONIC, that the
    // sample after it was captured; none while the server has not yet told how late its sound
    // comes (its first word on that may date from before the source began to deliver). The
    // moments follow the server's figures, asked for anew every kRefreshUs of sound. A gap the
    // server reports comes as silence.
    using Receiver =
        std::function<void(std::span<const std::uint8_t> block, std::optional<std::int64_t> endCapturedUs)>;
    // Waits until sound comes and hands over all there is. False once the stream has ended (the
    // server went away, or cancel() was called); it has nothing more to give.
    bool readAvailable(const Receiver& receive);

    static constexpr std::int64_t kRefreshUs = 250'000;

    // Ends every wait, a slow or silent server's included: open and readAvailable return false
    // from then on.
    void cancel();

private:
    bool waitUntilReady();
    std::optional<std::int64_t> capturedAtUs(std::uint64_t position);
    static void timingUpdated(pa_stream* stream, int success, void* self);

    bool iterate(); // one pass of the loop, waiting for something to happen; false once cancelled

    std::mutex loopMutex_; // cancel against the loop's end
    std::atomic<bool> cancelled_{false};
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::uint8_t silence_ = 0;
    int sampleRate_ = 1;
    std::size_t frameBytes_ = 1;
    std::uint64_t readBytes_ = 0; // where the next block starts in the stream
    // What the server last told of its timing: the stream position it had captured up to, and
    // when that was captured.
    enum class Timing { Unknown, Asked, Current } timing_ = Timing::Unknown;
    std::uint64_t anchorPosition_ = 0;
    std::int64_t anchorCapturedUs_ = 0;
    std::uint64_t nextRefreshPosition_ = 0;
    bool refreshAsked_ = false;
};

} // namespace vornakel
