#include "platform/PulseCapture.h"

#include "platform/core/MillisecondCounter.h"

#include <vector>

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/stream.h>

namespace vornakel {

PulseCapture::PulseCapture() = default;

PulseCapture::~PulseCapture()
{
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    std::lock_guard lock(loopMutex_);
    if (loop_)
        pa_mainloop_free(loop_);
    loop_ = nullptr;
}

bool PulseCapture::open(int channels, int sampleRate, int sampleSize, std::uint32_t fragmentBytes)
{
    {
        std::lock_guard lock(loopMutex_);
        loop_ = pa_mainloop_new();
    }
    if (!loop_)
        return false;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "Vornakel");
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return false;

    pa_sample_spec spec{};
    spec.format = sampleSize == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = std::uint32_t(sampleRate);
    spec.channels = std::uint8_t(channels);
    silence_ = sampleSize == 8 ? 0x80 : 0;
    sampleRate_ = sampleRate;
    frameBytes_ = pa_frame_size(&spec);
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = std::uint32_t(-1);
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = std::uint32_t(-1);
    attributes.fragsize = fragmentBytes;
    // Wait for the context first: a stream can only be made on a ready one.
    while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) || !iterate())
            return false;
    }
    stream_ = pa_stream_new(context_, "recording", &spec, nullptr);
    if (!stream_)
        return false;
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY |
                                         PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_record(stream_, nullptr, &attributes, flags) < 0)
        return false;
    return waitUntilReady();
}

bool PulseCapture::waitUntilReady()
{
    while (pa_stream_get_state(stream_) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) || !iterate())
            return false;
    }
    return true;
}

void PulseCapture::timingUpdated(pa_stream* stream, int success, void* self)
{
    auto* capture = static_cast<PulseCapture*>(self);
    capture->refreshAsked_ = false;
    const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (!timing || timing->write_index_corrupt || timing->write_index < 0) {
        // A refresh that failed leaves the figures before it in use.
        if (capture->timing_ == Timing::Asked)
            capture->timing_ = Timing::Unknown;
        return;
    }
    // The server took these figures a transport time ago; the sample at the write index was
    // captured one source latency before that. A sink's monitor needs no more: the server holds
    // what the sink renders back from its monitor's streams until it is about to be heard.
    capture->anchorPosition_ = std::uint64_t(timing->write_index);
    capture->anchorCapturedUs_ =
        monotonicMicroseconds() - std::int64_t(timing->transport_usec) - std::int64_t(timing->source_usec);
    capture->nextRefreshPosition_ =
        capture->anchorPosition_ + std::uint64_t(kRefreshUs) * std::uint64_t(capture->sampleRate_) / 1'000'000 *
                                       capture->frameBytes_;
    capture->timing_ = Timing::Current;
}

std::optional<std::int64_t> PulseCapture::capturedAtUs(std::uint64_t position)
{
    // The timing a stream starts with may be taken before its source delivers anything (a source
    // waking from suspension, a slow start): it can make the first blocks look hundreds of
    // milliseconds older or newer than they are. It is asked for anew once sound flows, and the
    // figures themselves are used rather than the library's guess from them.
    if (timing_ == Timing::Unknown) {
        if (pa_operation* asked = pa_stream_update_timing_info(stream_, &PulseCapture::timingUpdated, this)) {
            pa_operation_unref(asked);
            timing_ = Timing::Asked;
        }
        // One round trip; the sound waits in the server meanwhile.
        while (timing_ == Timing::Asked && pa_stream_get_state(stream_) == PA_STREAM_READY) {
            if (!iterate())
                break;
        }
    }
    if (timing_ != Timing::Current)
        return std::nullopt;
    // The source's latency moves under a running stream (a sink waking, another stream joining
    // or leaving): the figures are asked for again now and then, without waiting for them.
    if (position >= nextRefreshPosition_ && !refreshAsked_) {
        if (pa_operation* asked = pa_stream_update_timing_info(stream_, &PulseCapture::timingUpdated, this)) {
            pa_operation_unref(asked);
            refreshAsked_ = true;
        }
    }
    const std::int64_t framesAfterAnchor = (std::int64_t(position) - std::int64_t(anchorPosition_)) /
                                           std::int64_t(frameBytes_);
    return anchorCapturedUs_ + framesAfterAnchor * 1'000'000 / sampleRate_;
}

bool PulseCapture::readAvailable(const Receiver& receive)
{
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY)
        return false;
    if (pa_stream_readable_size(stream_) == 0 && !iterate())
        return false;
    std::vector<std::uint8_t> silence;
    while (pa_stream_get_state(stream_) == PA_STREAM_READY) {
        const std::size_t readable = pa_stream_readable_size(stream_);
        if (readable == std::size_t(-1))
            return false;
        if (readable == 0)
            return true;
        // Timed before the peek: finding the time may run the loop.
        const std::optional<std::int64_t> startCapturedUs = capturedAtUs(readBytes_);
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0)
            return false;
        if (bytes == 0)
            return true;
        const std::int64_t durationUs = std::int64_t(bytes / frameBytes_) * 1'000'000 / sampleRate_;
        std::span<const std::uint8_t> block(static_cast<const std::uint8_t*>(data), bytes);
        if (!data) {
            silence.assign(bytes, silence_);
            block = silence;
        }
        receive(block, startCapturedUs ? std::optional(*startCapturedUs + durationUs) : std::nullopt);
        pa_stream_drop(stream_);
        readBytes_ += bytes;
    }
    return false;
}

void PulseCapture::cancel()
{
    cancelled_ = true;
    std::lock_guard lock(loopMutex_);
    if (loop_)
        pa_mainloop_wakeup(loop_);
}

bool PulseCapture::iterate() { return !cancelled_ && pa_mainloop_iterate(loop_, 1, nullptr) >= 0 && !cancelled_; }

} // namespace vornakel
