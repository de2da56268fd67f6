#include "tests/support/BeepPlayer.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vornakel::testing {

namespace {

constexpr int kBlockFrames = BeepPlayer::kRate / 200; // 5 ms

pa_sample_spec sampleSpec()
{
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = BeepPlayer::kRate;
    spec.channels = 1;
    return spec;
}

} // namespace

BeepPlayer::BeepPlayer(const std::string& server, int latencyMs)
{
    const pa_sample_spec spec = sampleSpec();
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = std::uint32_t(pa_usec_to_bytes(pa_usec_t(latencyMs) * 1000, &spec));
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(-1);
    int error = 0;
    stream_ = pa_simple_new(server.c_str(), "beeps", PA_STREAM_PLAYBACK, nullptr, "beeps", &spec, nullptr,
                            &attributes, &error);
    if (!stream_)
        throw std::runtime_error(std::string("no sound server: ") + pa_strerror(error));
    thread_ = std::thread([this] { run(); });
}

BeepPlayer::~BeepPlayer()
{
    stop_ = true;
    thread_.join();
    pa_simple_free(stream_);
}

std::chrono::steady_clock::time_point BeepPlayer::beep()
{
    std::unique_lock lock(mutex_);
    heardAt_.reset();
    beepRequested_ = true;
    changed_.wait(lock, [this] { return heardAt_.has_value() || failed_; });
    if (!heardAt_)
        throw std::runtime_error("the sound server stopped taking the beeps");
    return *heardAt_;
}

void BeepPlayer::run()
{
    play();
    std::lock_guard lock(mutex_);
    failed_ = !stop_;
    changed_.notify_all();
}

void BeepPlayer::play()
{
    const std::vector<std::int16_t> silence(kBlockFrames, 0);
    std::vector<std::int16_t> beep(std::size_t(kRate) * kBeepMs / 1000);
    for (std::size_t i = 0; i < beep.size(); ++i)
        beep[i] = std::int16_t(26000 * std::sin(2 * M_PI * kBeepHz * double(i) / kRate));
    int error = 0;
    while (!stop_) {
        bool beepNow = false;
        {
            std::lock_guard lock(mutex_);
            beepNow = beepRequested_;
            beepRequested_ = false;
        }
        if (!beepNow) {
            if (pa_simple_write(stream_, silence.data(), silence.size() * 2, &error) < 0)
                return;
            continue;
        }
        // Everything queued before the beep plays first: the latency says how long that takes.
        const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
        {
            std::lock_guard lock(mutex_);
            heardAt_ = std::chrono::steady_clock::now() + std::chrono::microseconds(latency);
        }
        changed_.notify_all();
        const int written = pa_simple_write(stream_, beep.data(), beep.size() * 2, &error);
        if (written < 0)
            return;
    }
}

} // namespace vornakel::testing
