#pragma once
// The audio recorder control over PulseAudio's simple API.
//
// Thread-safety: format calls belong to the UI thread; the recording parts (added with recording)
// state their own rules.
namespace vornakel {

struct AudioFormat {
    int channels = 2;
    int sampleRate = 44100;
    int sampleSize = 16; // bits per sample
};

class AudioRecorder {
public:
    // Accepts 1-2 channels, 8 or 16 bits and 8000-48000 Hz; anything else is refused and the
    // format stays as it was.
    bool setFormat(int channels, int sampleRate, int sampleSize);
    AudioFormat format() const { return format_; }

    static bool isSupported(int channels, int sampleRate, int sampleSize);

private:
    AudioFormat format_;
};

} // namespace vornakel
