#pragma once
// The audio recorder control over PulseAudio's simple API: records the default audio input on a
// thread of its own, pauses and resumes, and saves what it recorded as a PCM WAV file.
//
// Thread-safety: setFormat/format belong to the UI thread. start, pause, resume, stop and save
// may be called from any one thread at a time (the recording starts it on the UI thread and the
// recording thread stops and saves it).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vornakel {

struct AudioFormat {
    int channels = 2;
    int sampleRate = 44100;
    int sampleSize = 16; // bits per sample
    bool operator==(const AudioFormat&) const = default;
};

class AudioRecorder {
public:
    AudioRecorder() = default;
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Accepts 1-2 channels, 8 or 16 bits and 8000-48000 Hz; anything else is refused and the
    // format stays as it was.
    bool setFormat(int channels, int sampleRate, int sampleSize);
    AudioFormat format() const { return format_; }

    static bool isSupported(int channels, int sampleRate, int sampleSize);

    // Begins a new recording in the current format, dropping what an earlier one recorded. Without
    // a sound server nothing is captured, quietly: the recording then saves an empty WAV file.
    void start();
    // While paused, the input is read and dropped.
    void pause();
    void resume();
    // Ends the recording at once: nothing read afterwards is kept. Nothing happens when none runs.
    void stop();
    // Writes what was recorded since the start as a PCM WAV file in the recording's format.
    // With overwrite false an existing file is kept and false returned. False when it cannot be
    // written.
    bool save(const std::string& path, bool overwrite) const;

    bool recording() const;
    // Whether the running (or last) recording reached a sound server.
    bool connected() const { return connected_; }

private:
    void captureLoop(AudioFormat format);
    void joinCapture();

    AudioFormat format_;
    AudioFormat recordedFormat_;
    mutable std::mutex controlMutex_; // start and save against each other
    std::thread capture_;
    std::atomic<bool> stopCapture_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> connected_{false};
    mutable std::mutex samplesMutex_;
    std::vector<std::uint8_t> samples_;
};

} // namespace vornakel
