#include "platform/AudioRecorder.h"

#include "platform/core/MillisecondCounter.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include <pulse/error.h>
#include <pulse/simple.h>

namespace vornakel {

namespace {

// The clock of the millisecond counter, in microseconds.
std::int64_t monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

} // namespace

AudioRecorder::~AudioRecorder()
{
    stop();
    joinCapture();
}

void AudioRecorder::joinCapture()
{
    if (capture_.joinable())
        capture_.join();
}

bool AudioRecorder::isSupported(int channels, int sampleRate, int sampleSize)
{
    return isRecordingSoundFormat(channels, sampleRate, sampleSize);
}

bool AudioRecorder::setFormat(int channels, int sampleRate, int sampleSize)
{
    if (!isSupported(channels, sampleRate, sampleSize))
        return false;
    format_ = {channels, sampleRate, sampleSize};
    return true;
}

void AudioRecorder::start(const std::string& path, std::function<void(bool)> connectionKnown)
{
    std::lock_guard control(controlMutex_);
    stop();
    joinCapture();
    const AudioFormat format = format_;
    {
        std::lock_guard lock(fileMutex_);
        file_.open(path, format.channels, format.sampleRate, format.sampleSize);
        try {
            alignment_ = std::make_unique<SoundAlignment>(std::size_t(format.channels * format.sampleSize / 8),
                                                          format.sampleRate, format.sampleSize == 8 ? 0x80 : 0);
            alignment_->setOrigin(monotonicMicroseconds());
        } catch (const std::exception&) {
            // Out of memory: the sound is kept as it comes, not lined up.
            alignment_.reset();
        }
    }
    stopCapture_ = false;
    paused_ = false;
    connected_ = false;
    // Connecting happens on the capture thread, so a slow or missing server never holds the caller.
    try {
        capture_ = std::thread([this, format, known = connectionKnown] {
            try {
                captureLoop(format, known);
            } catch (...) {
                // Out of memory: the recording keeps what it has written and ends there.
            }
        });
    } catch (const std::exception&) {
        // No thread to be had: the recording goes on without sound.
        if (connectionKnown)
            connectionKnown(false);
    }
}

void AudioRecorder::setTimeOrigin(std::uint32_t millisecondCount)
{
    const std::int64_t nowUs = monotonicMicroseconds();
    const std::uint32_t agoMs = millisecondCounter() - millisecondCount;
    std::lock_guard lock(fileMutex_);
    if (alignment_)
        alignment_->setOrigin(nowUs - std::int64_t(agoMs) * 1000);
}

void AudioRecorder::pause() { paused_ = true; }

void AudioRecorder::resume() { paused_ = false; }

void AudioRecorder::stop()
{
    // The capture thread may sit in a read for as long as the source's block (some sources
    // deliver seconds at once): nothing it reads from now on is kept, and it is joined by the
    // next start or the destructor.
    std::lock_guard lock(fileMutex_);
    stopCapture_ = true;
}

bool AudioRecorder::finish()
{
    std::lock_guard control(controlMutex_);
    stop();
    std::lock_guard lock(fileMutex_);
    if (alignment_)
        keep(alignment_->finish());
    return file_.finish();
}

bool AudioRecorder::recording() const { return capture_.joinable() && !stopCapture_; }

void AudioRecorder::keep(std::span<const std::uint8_t> samples)
{
    if (!paused_)
        file_.append(samples);
}

void AudioRecorder::captureLoop(AudioFormat format, std::function<void(bool)> connectionKnown)
{
    pa_sample_spec spec{};
    spec.format = format.sampleSize == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = std::uint32_t(format.sampleRate);
    spec.channels = std::uint8_t(format.channels);
    const std::size_t frameBytes = std::size_t(format.channels) * std::size_t(format.sampleSize / 8);
    // Reads of about 20 ms, so that a stop is answered promptly.
    const std::size_t readBytes = std::max<std::size_t>(frameBytes, std::size_t(format.sampleRate) / 50 * frameBytes);
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(readBytes);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Vornakel", PA_STREAM_RECORD, nullptr, "recording", &spec,
                                      nullptr, &attributes, &error);
    connected_ = stream != nullptr;
    if (connectionKnown)
        connectionKnown(stream != nullptr);
    if (!stream)
        return;
    try {
        std::vector<std::uint8_t> chunk(readBytes);
        while (!stopCapture_) {
            if (pa_simple_read(stream, chunk.data(), chunk.size(), &error) < 0)
                break;
            // The stream's latency is how long ago the sample after this block was captured.
            pa_usec_t latency = pa_simple_get_latency(stream, &error);
            if (latency == pa_usec_t(-1))
                latency = 0;
            const std::int64_t capturedUs = monotonicMicroseconds() - std::int64_t(latency);
            std::lock_guard lock(fileMutex_);
            if (stopCapture_)
                break;
            keep(alignment_ ? alignment_->add(chunk, capturedUs) : std::span<const std::uint8_t>(chunk));
        }
    } catch (...) {
        pa_simple_free(stream);
        throw;
    }
    pa_simple_free(stream);
}

} // namespace vornakel
