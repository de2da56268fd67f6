#include "platform/AudioRecorder.h"

#include "platform/core/Files.h"
#include "platform/core/WavFile.h"

#include <algorithm>

#include <pulse/error.h>
#include <pulse/simple.h>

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

void AudioRecorder::start()
{
    std::lock_guard control(controlMutex_);
    {
        std::lock_guard lock(samplesMutex_);
        stopCapture_ = true;
    }
    joinCapture();
    {
        std::lock_guard lock(samplesMutex_);
        samples_.clear();
    }
    recordedFormat_ = format_;
    stopCapture_ = false;
    paused_ = false;
    connected_ = false;
    // Connecting happens on the capture thread, so a slow or missing server never holds the caller.
    capture_ = std::thread([this, format = recordedFormat_] { captureLoop(format); });
}

void AudioRecorder::pause() { paused_ = true; }

void AudioRecorder::resume() { paused_ = false; }

void AudioRecorder::stop()
{
    // The capture thread may sit in a read for as long as the source's block (some sources
    // deliver seconds at once): nothing it reads from now on is kept, and it is joined by the
    // next start or the destructor.
    std::lock_guard lock(samplesMutex_);
    stopCapture_ = true;
}

bool AudioRecorder::recording() const { return capture_.joinable() && !stopCapture_; }

bool AudioRecorder::save(const std::string& path, bool overwrite) const
{
    std::lock_guard control(controlMutex_);
    if (!overwrite && fileExists(path))
        return false;
    std::vector<std::uint8_t> wav;
    {
        std::lock_guard lock(samplesMutex_);
        wav = makeWavFile(recordedFormat_.channels, recordedFormat_.sampleRate, recordedFormat_.sampleSize, samples_);
    }
    return writeWholeFile(path, wav);
}

void AudioRecorder::captureLoop(AudioFormat format)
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
    if (!stream)
        return;
    connected_ = true;
    std::vector<std::uint8_t> chunk(readBytes);
    while (!stopCapture_) {
        if (pa_simple_read(stream, chunk.data(), chunk.size(), &error) < 0)
            break;
        if (paused_)
            continue;
        std::lock_guard lock(samplesMutex_);
        if (stopCapture_)
            break;
        samples_.insert(samples_.end(), chunk.begin(), chunk.end());
    }
    pa_simple_free(stream);
}

} // namespace vornakel
