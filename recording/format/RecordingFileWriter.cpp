/*
 * Writes a RecordingFile through one descriptor. open writes the player image and DataMarker; each
 * flush compresses the completed frames into a chunk plus separator; finish adds the trailer,
 * DataMarker, compressed sound, audio end marker and tail. written_ is the file's length and
 * stored_ the end of the last whole part. A failure truncates back to stored_, so the file ends on
 * a part boundary. damaged_ marks a truncation that did not work; no end is written after it.
 */
#include "recording/format/RecordingFileWriter.h"

#include "platform/core/FailureText.h"
#include "recording/format/Compression.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vornakel::recording {

namespace {

// The compression reads a chunk in steps of this size; after each step its bytes may go.
constexpr std::size_t kCompressionStep = 4 << 20;
// The sound file is read in pieces of this size.
constexpr std::size_t kSoundReadSize = 1 << 20;

template <typename Bytes>
std::span<const std::uint8_t> bytesOf(const Bytes& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Closes the file descriptor when it goes.
struct FileCloser {
    int fd;
    ~FileCloser()
    {
        // A descriptor of -1, as when there is no sound path, is left alone.
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

RecordingFileWriter::~RecordingFileWriter() { close(); }

bool RecordingFileWriter::open(const std::string& path, std::span<const std::uint8_t> playerImage)
{
    // Thrown before anything is reset or opened, so a wrong size leaves the writer as it was.
    if (playerImage.size() != kPlayerImageSize)
        throw std::invalid_argument("PlayerImage has the wrong size");
    // Closes any earlier file and clears the failure state, so one writer can record file after
    // file.
    startAfresh(0);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (fd_ < 0) {
        failure_ = failureReason(errno);
        failed_ = true;
        return false;
    }
    // Running the recording plays it: whoever may read it may also execute it.
    struct stat st{};
    if (::fstat(fd_, &st) == 0)
        ::fchmod(fd_, (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2));
    if (!writeBytes(playerImage) || !writeBytes(kDataMarker))
        return fail(failure_);
    stored_ = written_;
    return true;
}

bool RecordingFileWriter::flush(FrameBuffer& buffer)
{
    // Nothing completed gives no chunk, no separator, and true.
    if (!buffer.hasCompletedFrames())
        return true;
    const bool written = writeChunk(buffer.completedFrames(), buffer.lastCompletedElapsedMs());
    // Dropped even when writing failed, so the buffer gets its room back either way; the file
    // still ends after its last stored chunk.
    buffer.dropCompletedFrames();
    return written;
}

bool RecordingFileWriter::writeChunk(std::span<const std::uint8_t> completedFrames, std::int32_t lastElapsedMs,
                                     const std::function<void(std::size_t)>& consumed)
{
    // After any failure no more chunks are written, so the file keeps only those before it.
    if (!isOpen() || failed_)
        return false;
    if (completedFrames.empty())
        return true;
    try {
        // The compressor is told the whole input size up front and writes its output through
        // writeBytes as it goes.
        BlockCompressor compressor(completedFrames.size(),
                                   [this](std::span<const std::uint8_t> piece) { return writeBytes(piece); });
        for (std::size_t done = 0; done < completedFrames.size();) {
            const std::size_t step = std::min(kCompressionStep, completedFrames.size() - done);
            if (!compressor.add(completedFrames.subspan(done, step)))
                return fail(failure_);
            done += step;
            // done grows in 4 MiB steps, so the caller learns how much input has been taken and
            // may give it back.
            if (consumed)
                consumed(done);
        }
        if (!compressor.finish() || !writeBytes(bytesOf(kChunkSeparator)))
            return fail(failure_);
    } catch (const std::bad_alloc&) {
        // Out of memory gets the ENOMEM text; any other exception keeps its own message.
        return fail(failureReason(ENOMEM));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // Only a chunk whose separator was written moves stored_ and the time the trailer will carry.
    stored_ = written_;
    lastStoredElapsedMs_ = lastElapsedMs;
    return true;
}

bool RecordingFileWriter::resume(const std::string& path, off_t wholeSize, std::int32_t lastElapsedMs)
{
    // The given time becomes the trailer's if no new chunk follows.
    startAfresh(lastElapsedMs);
    // O_NOFOLLOW refuses a symlink at the path; O_NONBLOCK keeps open from waiting on a special
    // file, which S_ISREG then rejects.
    fd_ = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st{};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < wholeSize) {
        // EINVAL is the reason when open worked but the file is not regular or is shorter than
        // wholeSize.
        failure_ = failureReason(fd_ < 0 ? errno : EINVAL);
        failed_ = true;
        close();
        return false;
    }
    // written_ starts at the real size, so cutBackTo truncates whatever lies past wholeSize.
    written_ = st.st_size;
    // Writing goes on behind what stays.
    if (!cutBackTo(wholeSize) || ::lseek(fd_, wholeSize, SEEK_SET) != wholeSize) {
        // The file stays open with failed_ set: finish reports it cut short and still writes an
        // end unless the truncation failed.
        failure_ = failureReason(errno);
        failed_ = true;
        return false;
    }
    stored_ = written_;
    return true;
}

FinishResult RecordingFileWriter::finish(FrameBuffer& buffer,
                                         const std::array<std::uint8_t, kBmpHeaderSize>& pictureHeader,
                                         const std::string& wavPath, std::span<const std::uint8_t> recordingTail)
{
    // Checked before the flush, so a wrong tail adds no chunk.
    if (recordingTail.size() != kRecordingTailSize)
        throw std::invalid_argument("RecordingTail has the wrong size");
    flush(buffer);
    return finish(pictureHeader, wavPath, recordingTail);
}

FinishResult RecordingFileWriter::finish(const std::array<std::uint8_t, kBmpHeaderSize>& pictureHeader,
                                         const std::string& wavPath, std::span<const std::uint8_t> recordingTail)
{
    if (recordingTail.size() != kRecordingTailSize)
        throw std::invalid_argument("RecordingTail has the wrong size");
    FinishResult result;
    // Some write failed but the file is open, so what was stored before it can still get an end.
    result.cutShort = failed_ && isOpen();
    result.lastElapsedMs = lastStoredElapsedMs_;
    if (isOpen() && !damaged_) {
        EndResult end = writeEnd(pictureHeader, wavPath, recordingTail);
        if (end != EndResult::Written && !damaged_) {
            // Without the sound: it could not be read, or it took the room the end needs.
            result.silent = true;
            // Removes the partial first end, so the second try starts right after the last chunk.
            cutBackTo(stored_);
            if (!damaged_)
                end = writeEnd(pictureHeader, {}, recordingTail);
        }
        // An end that fails twice is cut away as well: the chunks remain, with no trailer, and the
        // file is not playable.
        if (end == EndResult::Written && !damaged_)
            result.playable = true;
        else if (!damaged_)
            cutBackTo(stored_);
    }
    // A failed close counts the file as not playable, whatever was written.
    if (!close())
        result.playable = false;
    result.failure = failure_;
    return result;
}

RecordingFileWriter::EndResult RecordingFileWriter::writeEnd(
    const std::array<std::uint8_t, kBmpHeaderSize>& pictureHeader, const std::string& wavPath,
    std::span<const std::uint8_t> recordingTail)
{
    std::uint8_t trailer[kTrailerSize];
    // Uses the time of the last stored chunk, so the trailer matches the frames the file holds.
    writeLe32(trailer, std::uint32_t(lastStoredElapsedMs_));
    std::copy(pictureHeader.begin(), pictureHeader.end(), trailer + 4);
    if (!writeBytes(trailer) || !writeBytes(kDataMarker))
        return writeFailed();

    // The sound goes from its file into this one in pieces: its size never matters for memory.
    FileCloser sound{wavPath.empty() ? -1 : ::open(wavPath.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st{};
    // With no path the descriptor stays -1 and soundSize is 0, which yields an empty compressed
    // block.
    if (!wavPath.empty() && (sound.fd < 0 || ::fstat(sound.fd, &st) != 0))
        return EndResult::SoundUnreadable;
    // The size is read once. A file that shrinks afterwards makes read return 0, and the sound
    // counts as unreadable.
    const auto soundSize = sound.fd < 0 ? std::uint64_t(0) : std::uint64_t(st.st_size);
    try {
        BlockCompressor compressor(soundSize, [this](std::span<const std::uint8_t> piece) { return writeBytes(piece); });
        // piece holds at most 1 MiB, and nothing when the sound is empty.
        std::vector<std::uint8_t> piece(std::min<std::uint64_t>(kSoundReadSize, soundSize));
        for (std::uint64_t done = 0; done < soundSize;) {
            const ssize_t n = ::read(sound.fd, piece.data(), std::min<std::uint64_t>(piece.size(), soundSize - done));
            // Interrupted reads are retried; end of file before soundSize bytes is a sound
            // problem, not a write failure.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return EndResult::SoundUnreadable;
            // A false from add is handled as a write failure: the writer is marked failed and
            // truncated to stored_.
            if (!compressor.add({piece.data(), std::size_t(n)}))
                return writeFailed();
            done += std::uint64_t(n);
        }
        if (!compressor.finish())
            return writeFailed();
    } catch (const std::exception&) {
        // No memory to read or compress it, or the file changed its size under us.
        return EndResult::SoundUnreadable;
    }
    if (!writeBytes(bytesOf(kAudioEndMarker)) || !writeBytes(recordingTail))
        return writeFailed();
    // stored_ moves only after the tail, so a half-written end can be cut away.
    stored_ = written_;
    return EndResult::Written;
}

bool RecordingFileWriter::writeBytes(std::span<const std::uint8_t> bytes)
{
    if (!isOpen())
        return false;
    // write may stop short (signals, large writes): go on from where it stopped.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return without an error is reported as ENOSPC.
        if (n <= 0) {
            // Only the first failure's reason is kept.
            if (!failed_)
                failure_ = failureReason(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes = bytes.subspan(std::size_t(n));
        written_ += n;
    }
    return true;
}

RecordingFileWriter::EndResult RecordingFileWriter::writeFailed()
{
    fail(failure_);
    return EndResult::WriteFailed;
}

void RecordingFileWriter::startAfresh(std::int32_t lastElapsedMs)
{
    close();
    failed_ = false;
    failure_.clear();
    damaged_ = false;
    written_ = stored_ = 0;
    lastStoredElapsedMs_ = lastElapsedMs;
}

bool RecordingFileWriter::fail(const std::string& reason)
{
    if (!failed_)
        failure_ = reason;
    failed_ = true;
    // Truncation removes the partial part; if it fails, damaged_ keeps finish from writing an end.
    cutBackTo(stored_);
    return false;
}

bool RecordingFileWriter::cutBackTo(off_t size)
{
    if (!isOpen())
        return false;
    // No system calls when the file already has that size.
    if (written_ != size) {
        // The seek puts the next write at the new end; a failure of either call leaves the length
        // unknown, hence damaged_.
        if (::ftruncate(fd_, size) != 0 || ::lseek(fd_, size, SEEK_SET) != size) {
            damaged_ = true;
            return false;
        }
        written_ = size;
    }
    return true;
}

bool RecordingFileWriter::close()
{
    // Closing a writer that holds no file reports false.
    if (fd_ < 0)
        return false;
    const bool closed = ::close(fd_) == 0;
    if (!closed && !failed_) {
        failure_ = failureReason(errno);
        failed_ = true;
    }
    // fd_ is cleared even when close fails, so the descriptor is never closed twice.
    fd_ = -1;
    return closed;
}

} // namespace vornakel::recording
