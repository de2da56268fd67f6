#include "platform/AudioRecorder.h"

#include "platform/PulseCapture.h"
#include "platform/core/MillisecondCounter.h"

#include <algorithm>

namespace vornakel {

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
    {
        std::lock_guard lock(fileMutex_);
        stopCapture_ = true;
    }
    std::lock_guard lock(streamMutex_);
    if (stream_)
        stream_->cancel();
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
    const std::size_t frameBytes = std::size_t(format.channels) * std::size_t(format.sampleSize / 8);
    // Blocks of about 20 ms, so that a stop is answered promptly and each block's time is close.
    const std::size_t fragmentBytes = std::max<std::size_t>(frameBytes, std::size_t(format.sampleRate) / 50 * frameBytes);
    PulseCapture stream;
    {
        std::lock_guard lock(streamMutex_);
        stream_ = &stream;
    }
    const bool opened = !stopCapture_ &&
                        stream.open(format.channels, format.sampleRate, format.sampleSize, std::uint32_t(fragmentBytes));
    connected_ = opened;
    // A recording stopped while connecting has nothing to say about the server.
    if (connectionKnown && (opened || !stopCapture_))
        connectionKnown(opened);
    const auto receive = [this](std::span<const std::uint8_t> block, std::optional<std::int64_t> endCapturedUs) {
        std::lock_guard lock(fileMutex_);
        if (!stopCapture_)
            keep(alignment_ ? alignment_->add(block, endCapturedUs) : block);
    };
    try {
        while (opened && !stopCapture_ && stream.readAvailable(receive)) {
        }
    } catch (...) {
        std::lock_guard lock(streamMutex_);
        stream_ = nullptr;
        throw;
    }
    std::lock_guard lock(streamMutex_);
    stream_ = nullptr;
}

} // namespace vornakel
