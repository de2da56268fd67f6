#pragma once
// The audio recorder control over PulseAudio: records the default audio input on a
// thread of its own into a WAV file on disk as it comes, so that memory stays flat however long it
// runs; pauses and resumes. The file's first sample stands for a chosen moment (setTimeOrigin),
// whenever the sound server really began to capture.
//
// Thread-safety: setFormat/format belong to the UI thread. start, setTimeOrigin, pause, resume,
// stop and finish may be called from any one thread at a time (the recording starts it on the UI
// thread and the recording thread aligns, stops and finishes it).
#include "platform/core/SoundAlignment.h"
#include "platform/core/WavFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace vornakel {

class PulseCapture;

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

    // Begins a new recording in the current format into a WAV file at path, created (or emptied)
    // at once. Without a sound server nothing is captured, and the file holds no samples.
    // connectionKnown, when given, is called once on the capture thread: true once the sound
    // server has taken the stream, false when none answered.
    void start(const std::string& path, std::function<void(bool connected)> connectionKnown = {});
    // The moment, on the millisecond counter (platform/core/MillisecondCounter.h), that the first
    // sample of the file stands for. Without it, that is the moment start() was called.
    void setTimeOrigin(std::uint32_t millisecondCount);
    // While paused, the input is read and dropped.
    void pause();
    void resume();
    // Ends the recording at once: nothing read afterwards is kept. Nothing happens when none runs.
    void stop();
    // Completes the recording's WAV file (its header gets the size of the samples) and closes it;
    // stops the recording first when it still runs. True when the file is a valid WAV file: with
    // everything recorded, or, when a write failed (a full disk), with the sound before that.
    // False when there is no such file (it could not be created, or was finished already).
    bool finish();

    bool recording() const;
    // Whether the running (or last) recording reached a sound server.
    bool connected() const { return connected_; }

private:
    void captureLoop(AudioFormat format, std::function<void(bool)> connectionKnown);
    void keep(std::span<const std::uint8_t> samples);
    void joinCapture();

    AudioFormat format_;
    mutable std::mutex controlMutex_; // start and finish against each other
    std::thread capture_;
    std::atomic<bool> stopCapture_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> connected_{false};
    // The file and the alignment, shared by the capture thread and the caller.
    mutable std::mutex fileMutex_;
    WavFileWriter file_;
    std::unique_ptr<SoundAlignment> alignment_;
    // The capture thread's stream while it exists, so that a stop can end its waits.
    std::mutex streamMutex_;
    PulseCapture* stream_ = nullptr;
};

} // namespace vornakel
