#include "player/SoundOutput.h"

#include <algorithm>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <stdexcept>
#include <string>

namespace vornakel::player {

namespace {

constexpr pa_usec_t kLatencyUs = 100'000; // keeps the sound in step with the pictures

} // namespace

SoundOutput::SoundOutput(const WavSound& sound)
    : sound_(sound)
{
    pa_sample_spec spec{};
    spec.format = sound.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = sound.sampleRate;
    spec.channels = std::uint8_t(sound.channels);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(pa_usec_to_bytes(kLatencyUs, &spec));
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);
    int error = 0;
    stream_ = pa_simple_new(nullptr, "Vornakel recording", PA_STREAM_PLAYBACK, nullptr, "recording", &spec,
                            nullptr, &attr, &error);
    if (!stream_)
        throw std::runtime_error(std::string("no sound server: ") + pa_strerror(error));
}

SoundOutput::~SoundOutput()
{
    stopRequested_ = true;
    if (thread_.joinable())
        thread_.join();
    pa_simple_free(stream_);
}

void SoundOutput::start() { thread_ = std::thread([this] { play(); }); }

void SoundOutput::play()
{
    // Small blocks, so that a stop request is seen soon.
    const std::size_t frameBytes = std::size_t(sound_.channels) * (sound_.bitsPerSample / 8);
    const std::size_t block = std::max<std::size_t>(frameBytes, sound_.sampleRate / 20 * frameBytes);
    std::span<const std::uint8_t> left = sound_.samples;
    int error = 0;
    while (!left.empty() && !stopRequested_) {
        const std::size_t n = std::min(block, left.size());
        if (pa_simple_write(stream_, left.data(), n, &error) < 0)
            return;
        left = left.subspan(n);
    }
    if (stopRequested_)
        pa_simple_flush(stream_, &error);
    else
        pa_simple_drain(stream_, &error);
}

} // namespace vornakel::player
