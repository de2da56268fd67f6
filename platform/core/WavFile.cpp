/*
 * Writes and reads canonical PCM WAV data. makeWavHeader builds the one header layout used here,
 * and makeWavFile puts it before samples in memory. WavFileWriter streams samples to disk behind a
 * header with data size 0, which finish() patches. completeWavFile repairs a file whose writer
 * never finished, deriving the data size from the file length. parseWav walks the RIFF chunks of a
 * buffer and returns a view of its samples.
 */
#include "platform/core/WavFile.h"

#include "platform/core/BmpImage.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornakel {

// The RIFF size counts everything after its own field: the 36 remaining header bytes plus the
// data. For 2 channels of 16 bits at 44100 Hz, blockAlign is 4 and the byte rate is 176400.
std::array<std::uint8_t, kWavHeaderSize> makeWavHeader(int channels, int sampleRate, int bitsPerSample,
                                                       std::uint32_t dataSize)
{
    const std::uint32_t blockAlign = std::uint32_t(channels * bitsPerSample / 8);
    std::array<std::uint8_t, kWavHeaderSize> header{};
    std::uint8_t* p = header.data();
    std::memcpy(p, "RIFF", 4);
    writeLe32(p + 4, 36 + dataSize);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    writeLe32(p + 16, 16);
    writeLe16(p + 20, 1); // PCM
    writeLe16(p + 22, std::uint16_t(channels));
    writeLe32(p + 24, std::uint32_t(sampleRate));
    writeLe32(p + 28, std::uint32_t(sampleRate) * blockAlign);
    writeLe16(p + 32, std::uint16_t(blockAlign));
    writeLe16(p + 34, std::uint16_t(bitsPerSample));
    std::memcpy(p + 36, "data", 4);
    writeLe32(p + 40, dataSize);
    return header;
}

std::vector<std::uint8_t> makeWavFile(int channels, int sampleRate, int bitsPerSample,
                                      std::span<const std::uint8_t> samples)
{
    // Capped so that 36 plus the size still fits the 32-bit RIFF field; the cap does not round to
    // whole frames.
    const std::size_t dataSize = std::min<std::size_t>(samples.size(), 0xFFFFFFFFu - kWavHeaderSize);
    const auto header = makeWavHeader(channels, sampleRate, bitsPerSample, std::uint32_t(dataSize));
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), samples.begin(), samples.begin() + std::ptrdiff_t(dataSize));
    return file;
}

// Closing here leaves the header's data size at 0; only finish() writes the real one.
WavFileWriter::~WavFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool WavFileWriter::open(const std::string& path, int channels, int sampleRate, int bitsPerSample)
{
    if (fd_ >= 0)
        ::close(fd_);
    channels_ = channels;
    sampleRate_ = sampleRate;
    bitsPerSample_ = bitsPerSample;
    dataSize_ = 0;
    // The RIFF size counts the 36 header bytes after it; keep whole sample frames.
    const std::uint32_t blockAlign = std::uint32_t(std::max(1, channels * bitsPerSample / 8));
    // With 4-byte frames the limit is 4294967256, the largest multiple of 4 not above 4294967259.
    dataLimit_ = (0xFFFFFFFFu - 36) / blockAlign * blockAlign;
    // A new file gets mode 0600; O_NOFOLLOW refuses a symbolic link as the last path component.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    ok_ = fd_ >= 0 && writeAll(fd_, makeWavHeader(channels, sampleRate, bitsPerSample, 0));
    return ok_;
}

bool WavFileWriter::append(std::span<const std::uint8_t> samples)
{
    if (!ok_ || fd_ < 0)
        return false;
    const std::size_t room = dataLimit_ - dataSize_;
    // Samples beyond the limit are dropped without failing, so a long recording just stops
    // growing. After a failed write, ok_ stays false and every later append fails.
    samples = samples.first(std::min(samples.size(), room));
    if (samples.empty())
        return true;
    ok_ = writeAll(fd_, samples);
    if (ok_)
        dataSize_ += std::uint32_t(samples.size());
    return ok_;
}

bool WavFileWriter::finish()
{
    if (fd_ < 0)
        return false;
    bool complete = true;
    // After a failed write the file ends in a torn block: keep the samples before it. Should the
    // cut fail too, the header still says where they end.
    if (!ok_) {
        const int cut = ::ftruncate(fd_, off_t(kWavHeaderSize + dataSize_));
        (void)cut;
    }
    const auto header = makeWavHeader(channels_, sampleRate_, bitsPerSample_, dataSize_);
    std::size_t done = 0;
    while (done < header.size()) {
        // pwrite at offset 0 works wherever the file position is. A short write resumes at done,
        // and an interrupted one retries.
        const ssize_t n = ::pwrite(fd_, header.data() + done, header.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            complete = false;
            break;
        }
        done += std::size_t(n);
    }
    // The descriptor is closed even when the header failed, and a failing close also makes the
    // result false.
    complete = (::close(fd_) == 0) && complete;
    fd_ = -1;
    ok_ = false;
    return complete;
}

// Returns the sound's length in milliseconds once the file is rewritten, or nothing when it cannot
// be opened, does not carry this writer's exact header, or any step fails.
std::optional<std::int64_t> completeWavFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::int64_t> durationMs;
    std::array<std::uint8_t, kWavHeaderSize> header{};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, header.data(), header.size(), 0) == ssize_t(header.size())) {
        const int channels = readLe16(header.data() + 22), bits = readLe16(header.data() + 34);
        const int rate = int(readLe32(header.data() + 24));
        // Only the header that WavFileWriter writes, in a format it records.
        const bool ours = isRecordingSoundFormat(channels, rate, bits) &&
                          header == makeWavHeader(channels, rate, bits, readLe32(header.data() + 40));
        if (ours) {
            const std::uint64_t blockAlign = std::uint64_t(channels * bits / 8);
            // pread got a full header, so the size is at least the header size and this cannot
            // wrap. For example, 16-bit stereo at 44100 Hz with 1000002 bytes after the header
            // keeps 1000000 bytes: 250000 frames, 5668 ms.
            const std::uint64_t stored = std::uint64_t(st.st_size) - kWavHeaderSize;
            const std::uint64_t kept = std::min<std::uint64_t>(stored, 0xFFFFFFFFu - 36) / blockAlign * blockAlign;
            const auto complete = makeWavHeader(channels, rate, bits, std::uint32_t(kept));
            if (::ftruncate(fd, off_t(kWavHeaderSize + kept)) == 0 &&
                ::pwrite(fd, complete.data(), complete.size(), 0) == ssize_t(complete.size()))
                durationMs = std::int64_t(kept / blockAlign * 1000 / std::uint64_t(rate));
        }
    }
    if (::close(fd) != 0)
        durationMs.reset();
    return durationMs;
}

// These bounds also guarantee a non-zero frame size for the divisions in completeWavFile and
// parseWav.
bool isRecordingSoundFormat(int channels, int sampleRate, int bitsPerSample)
{
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && sampleRate >= 8000
        && sampleRate <= 48000;
}

std::int64_t WavSound::durationMs() const
{
    // 8-bit mono at 8000 Hz is 8000 bytes per second, so 4000 bytes last 500 ms.
    const std::int64_t bytesPerSecond = std::int64_t(sampleRate) * channels * (bitsPerSample / 8);
    return bytesPerSecond == 0 ? 0 : std::int64_t(samples.size()) * 1000 / bytesPerSecond;
}

// The returned samples view wav itself, so that buffer must outlive the result.
std::optional<WavSound> parseWav(std::span<const std::uint8_t> wav)
{
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavSound sound;
    bool haveFormat = false;
    std::size_t at = 12;
    while (wav.size() - at >= 8) {
        const std::uint8_t* chunk = wav.data() + at;
        const std::size_t size = readLe32(chunk + 4);
        const std::size_t available = wav.size() - at - 8;
        // A fmt chunk shorter than 16 bytes, or cut off, is not read as format and is treated like
        // any other chunk.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
            if (readLe16(chunk + 8) != 1) // PCM only
                return std::nullopt;
            sound.channels = readLe16(chunk + 10);
            sound.sampleRate = readLe32(chunk + 12);
            // Offset 22 holds bits per sample; the byte rate and block align before it are not
            // checked.
            sound.bitsPerSample = readLe16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A recorder that stopped abruptly may leave the size too large: keep what is there.
            sound.samples = wav.subspan(at + 8, std::min(size, available));
            break;
        }
        // Any other chunk that claims more bytes than remain makes the file invalid.
        if (size > available)
            return std::nullopt;
        // The pad byte behind an odd-sized chunk may be missing at the very end.
        at += 8 + std::min(size + (size & 1), available);
    }
    if (!haveFormat || !isRecordingSoundFormat(sound.channels, int(sound.sampleRate), sound.bitsPerSample))
        return std::nullopt;
    const std::size_t frameBytes = std::size_t(sound.channels) * (sound.bitsPerSample / 8);
    // Drops a trailing partial frame: 10 bytes of 16-bit stereo keep 8.
    sound.samples = sound.samples.first(sound.samples.size() - sound.samples.size() % frameBytes);
    // No data chunk, or one without a whole frame, also gives nothing.
    return sound.samples.empty() ? std::nullopt : std::optional(sound);
}

} // namespace vornakel
