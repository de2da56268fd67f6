#pragma once
// PCM WAV files: the 44-byte RIFF header and the samples behind it, written to disk as they come.
// Pure code: no Qt, no X11.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vornakel {

inline constexpr std::size_t kWavHeaderSize = 44;

// The header of a PCM WAV file of the given format whose samples take dataSize bytes.
std::array<std::uint8_t, kWavHeaderSize> makeWavHeader(int channels, int sampleRate, int bitsPerSample,
                                                       std::uint32_t dataSize);

// A whole PCM WAV file of the given format holding the samples as they are (interleaved,
// little-endian 16-bit or unsigned 8-bit); beyond 4 GB only the first samples.
std::vector<std::uint8_t> makeWavFile(int channels, int sampleRate, int bitsPerSample,
                                      std::span<const std::uint8_t> samples);

// Streams samples (interleaved, little-endian 16-bit or unsigned 8-bit) into a WAV file, so that
// however long a recording runs only the block at hand is in memory.
class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates or empties the file (mode 0600, never through a link) and writes a header without
    // samples, so that the file is a valid WAV from the start. False when that fails.
    bool open(const std::string& path, int channels, int sampleRate, int bitsPerSample);
    // Appends samples. After a failed write nothing more is appended; beyond the 4 GB that the
    // RIFF sizes can count, samples are dropped. False once a write has failed.
    bool append(std::span<const std::uint8_t> samples);
    // Puts the size of the samples kept into the header, cuts off what a failed write may have
    // left behind them, and closes the file. True when it is a valid WAV file: with every sample
    // appended, or (ok() was false) with those before the failed write. False when there is no
    // such file.
    bool finish();

    bool isOpen() const { return fd_ >= 0; }
    // False once a write has failed (or none was opened).
    bool ok() const { return ok_; }
    std::uint64_t dataSize() const { return dataSize_; }

private:
    int fd_ = -1;
    bool ok_ = false;
    int channels_ = 0;
    int sampleRate_ = 0;
    int bitsPerSample_ = 0;
    std::uint32_t dataSize_ = 0;
    std::uint32_t dataLimit_ = 0;
};

// Completes a WAV file that a WavFileWriter left unfinished (its program ended before finish()):
// the samples written so far, whole sample frames only, with their sizes in the header. Returns
// how long they play, in milliseconds; nothing when the file is not such a file or cannot be
// completed.
std::optional<std::int64_t> completeWavFile(const std::string& path);

// The formats that recordings keep their sound in: 1 or 2 channels, 8 or 16 bits, 8000 to
// 48000 samples a second.
bool isRecordingSoundFormat(int channels, int sampleRate, int bitsPerSample);

// The samples of a PCM WAV file and their format.
struct WavSound {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::span<const std::uint8_t> samples; // whole sample frames only

    std::int64_t durationMs() const;
};

// The sound of a PCM WAV file in one of the recording formats; empty when the bytes are not
// such a file or hold no samples. The samples point into `wav`.
std::optional<WavSound> parseWav(std::span<const std::uint8_t> wav);

} // namespace vornakel
