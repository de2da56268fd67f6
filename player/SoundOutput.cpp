/*
 * Plays a WavSound through a playback stream of the simple sound API. The constructor opens the
 * stream with the sound's format and a target buffer of about 100 ms, and start runs play on a
 * thread of its own. The destructor sets the stop flag and joins the thread before freeing the
 * stream, so play never writes to a freed stream. play writes blocks of about 50 ms and checks the
 * flag between blocks; a stop flushes queued sound, and otherwise it drains so that the end is
 * heard.
 */
#include "player/SoundOutput.h"

#include "player/PulseLibrary.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vornakel::player {

namespace {

constexpr std::uint64_t kLatencyMs = 100; // keeps the sound in step with the pictures

// Bytes per frame: 16-bit stereo gives 2 * 2 = 4.
std::size_t frameBytes(const WavSound& sound) { return std::size_t(sound.channels) * (sound.bitsPerSample / 8); }

} // namespace

SoundOutput::SoundOutput(const WavSound& sound)
    : sound_(sound)
{
    const PulseLibrary& pulse = pulseLibrary();
    pa_sample_spec spec{};
    // Any width other than 8 bits is played as signed 16-bit little-endian.
    spec.format = sound.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = sound.sampleRate;
    spec.channels = std::uint8_t(sound.channels);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    // At 44100 Hz 16-bit stereo this is 44100 * 100 / 1000 = 4410 frames times 4 = 17640 bytes;
    // the fields set to -1 leave the server's defaults.
    attr.tlength = std::uint32_t(std::uint64_t(sound.sampleRate) * kLatencyMs / 1000 * frameBytes(sound));
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);
    int error = 0;
    stream_ = pulse.newStream(nullptr, "Vornakel recording", PA_STREAM_PLAYBACK, nullptr, "recording", &spec,
                              nullptr, &attr, &error);
    if (!stream_)
        throw std::runtime_error(std::string("no sound server: ") + pulse.errorText(error));
}

SoundOutput::~SoundOutput()
{
    stopRequested_ = true;
    if (thread_.joinable())
        thread_.join();
    pulseLibrary().free(stream_);
}

// Call it only once, since assigning over a thread that can still be joined would terminate the
// program.
void SoundOutput::start() { thread_ = std::thread([this] { play(); }); }

void SoundOutput::play()
{
    const PulseLibrary& pulse = pulseLibrary();
    // Small blocks, so that a stop request is seen soon.
    const std::size_t block = std::max<std::size_t>(1, sound_.sampleRate / 20) * frameBytes(sound_);
    std::span<const std::uint8_t> left = sound_.samples;
    int error = 0;
    while (!left.empty() && !stopRequested_) {
        const std::size_t n = std::min(block, left.size());
        // A failed write ends playback with neither drain nor flush.
        if (pulse.write(stream_, left.data(), n, &error) < 0)
            return;
        left = left.subspan(n);
    }
    if (stopRequested_)
        pulse.flush(stream_, &error);
    else
        pulse.drain(stream_, &error);
}

} // namespace vornakel::player
