#pragma once
// Plays a WAV file's samples through the sound server on a thread of its own.
#include "platform/core/WavFile.h"

#include <atomic>
#include <thread>

struct pa_simple;

namespace vornakel::player {

class SoundOutput {
public:
    // Loads the sound library and connects to the sound server; throws std::runtime_error
    // saying why when either fails.
    explicit SoundOutput(const WavSound& sound);
    // Stops the sound if it is still playing.
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    void start();

private:
    void play();

    WavSound sound_;
    pa_simple* stream_ = nullptr;
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};

} // namespace vornakel::player
