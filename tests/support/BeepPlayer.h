#pragma once
// Plays short beeps into a sound server's default sink at known moments: a playback stream runs
// silence from the start, so a beep is heard a measured time after it is queued.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct pa_simple;

namespace vornakel::testing {

class BeepPlayer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kBeepHz = 1000;
    static constexpr int kBeepMs = 120;

    static constexpr int kLowLatencyMs = 20;

    // Connects to the server with a stream that keeps about latencyMs of sound queued (a video
    // player keeps more than a call); throws std::runtime_error when it cannot.
    explicit BeepPlayer(const std::string& server, int latencyMs = kLowLatencyMs);
    ~BeepPlayer();
    BeepPlayer(const BeepPlayer&) = delete;
    BeepPlayer& operator=(const BeepPlayer&) = delete;

    // Queues one beep and returns the moment its first sample reaches the sink.
    std::chrono::steady_clock::time_point beep();

private:
    void run();
    void play();

    pa_simple* stream_ = nullptr;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool beepRequested_ = false;
    bool failed_ = false;
    std::optional<std::chrono::steady_clock::time_point> heardAt_;
    std::thread thread_;
};

} // namespace vornakel::testing
