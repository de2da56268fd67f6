#include "recording/format/RecordingFileWriter.h"

#include "recording/format/Compression.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vornakel::recording {

namespace {

iovec part(const void* data, std::size_t size) { return {const_cast<void*>(data), size}; }

bool allEmpty(std::span<const iovec> parts)
{
    return std::all_of(parts.begin(), parts.end(), [](const iovec& p) { return p.iov_len == 0; });
}

} // namespace

RecordingFileWriter::~RecordingFileWriter() { close(); }

bool RecordingFileWriter::open(const std::string& path, std::span<const std::uint8_t> playerImage)
{
    if (playerImage.size() != kPlayerImageSize)
        throw std::invalid_argument("PlayerImage has the wrong size");
    close();
    ok_ = true;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (fd_ < 0) {
        ok_ = false;
        return false;
    }
    // Running the recording plays it: whoever may read it may also execute it.
    struct stat st{};
    if (::fstat(fd_, &st) == 0)
        ::fchmod(fd_, (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2));
    iovec head[] = {part(playerImage.data(), playerImage.size()), part(kDataMarker.data(), kDataMarker.size())};
    write(head);
    return ok_;
}

void RecordingFileWriter::flush(FrameBuffer& buffer)
{
    if (!buffer.hasCompletedFrames())
        return;
    writeChunk(buffer.completedFrames());
    buffer.dropCompletedFrames();
}

void RecordingFileWriter::writeChunk(std::span<const std::uint8_t> completedFrames)
{
    if (!isOpen() || completedFrames.empty())
        return;
    const std::vector<std::uint8_t> chunk = compressBytes(completedFrames);
    iovec parts[] = {part(chunk.data(), chunk.size()), part(kChunkSeparator.data(), kChunkSeparator.size())};
    write(parts);
}

bool RecordingFileWriter::finish(FrameBuffer& buffer, const Trailer& trailer,
                                 std::span<const std::uint8_t> compressedAudio,
                                 std::span<const std::uint8_t> recordingTail)
{
    if (recordingTail.size() != kRecordingTailSize)
        throw std::invalid_argument("RecordingTail has the wrong size");
    flush(buffer);
    std::uint8_t trailerBytes[kTrailerSize];
    writeLe32(trailerBytes, std::uint32_t(trailer.lastElapsedMs));
    std::copy(trailer.header.begin(), trailer.header.end(), trailerBytes + 4);
    iovec trailerPart[] = {part(trailerBytes, sizeof trailerBytes)};
    write(trailerPart);
    iovec end[] = {part(kDataMarker.data(), kDataMarker.size()),
                   part(compressedAudio.data(), compressedAudio.size()),
                   part(kAudioEndMarker.data(), kAudioEndMarker.size()),
                   part(recordingTail.data(), recordingTail.size())};
    write(end);
    const bool wasOpen = isOpen();
    close();
    return wasOpen && ok_;
}

void RecordingFileWriter::write(std::span<iovec> parts)
{
    if (!isOpen())
        return;
    // writev may stop short (signals, large writes): go on from where it stopped.
    while (!parts.empty()) {
        const ssize_t n = ::writev(fd_, parts.data(), int(parts.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n == 0 && !allEmpty(parts))) {
            ok_ = false;
            return;
        }
        auto left = std::size_t(n);
        while (!parts.empty() && left >= parts.front().iov_len) {
            left -= parts.front().iov_len;
            parts = parts.subspan(1);
        }
        if (!parts.empty()) {
            parts.front().iov_base = static_cast<std::uint8_t*>(parts.front().iov_base) + left;
            parts.front().iov_len -= left;
        }
    }
}

void RecordingFileWriter::close()
{
    if (fd_ < 0)
        return;
    if (::close(fd_) != 0)
        ok_ = false;
    fd_ = -1;
}

} // namespace vornakel::recording
