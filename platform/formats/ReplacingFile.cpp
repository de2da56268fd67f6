#include "platform/formats/ReplacingFile.h"

#include "platform/core/FailureText.h"
#include "platform/core/Files.h"

#include <cerrno>
#include <unistd.h>

namespace vornakel {

ReplacingFile::ReplacingFile(std::string targetPath) : targetPath_(std::move(targetPath)) {}

ReplacingFile::~ReplacingFile() { discard(); }

// The stream writes through here, so that the reason of the first failed write is kept: the
// encoders' libraries go on after it, and errno is long gone when the stream is closed.
ssize_t ReplacingFile::writeThrough(void* cookie, const char* data, std::size_t size)
{
    auto* file = static_cast<ReplacingFile*>(cookie);
    errno = 0;
    if (writeAll(file->fd_, {reinterpret_cast<const std::uint8_t*>(data), size}))
        return ssize_t(size);
    if (file->writeError_ == 0)
        file->writeError_ = errno != 0 ? errno : ENOSPC; // a write of nothing: the disk took no more
    return 0; // the stream takes it as an error
}

// TIFF goes back to fill in offsets, and may read what it wrote.
ssize_t ReplacingFile::readThrough(void* cookie, char* data, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(static_cast<ReplacingFile*>(cookie)->fd_, data, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

int ReplacingFile::seekThrough(void* cookie, off64_t* offset, int whence)
{
    const off64_t at = ::lseek64(static_cast<ReplacingFile*>(cookie)->fd_, *offset, whence);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

int ReplacingFile::closeThrough(void* cookie)
{
    auto* file = static_cast<ReplacingFile*>(cookie);
    const int result = ::close(file->fd_);
    file->fd_ = -1;
    if (result != 0 && file->writeError_ == 0)
        file->writeError_ = errno;
    return result;
}

bool ReplacingFile::open(std::string& error)
{
    fd_ = createReplacementFile(targetPath_, temporaryPath_);
    if (fd_ < 0) {
        error = cannotWrite(targetPath_, failureReason(errno));
        return false;
    }
    stream_ = ::fopencookie(this, "w+b", {&ReplacingFile::readThrough, &ReplacingFile::writeThrough,
                                          &ReplacingFile::seekThrough, &ReplacingFile::closeThrough});
    if (!stream_) {
        error = cannotWrite(targetPath_, failureReason(errno));
        discard();
        return false;
    }
    std::setvbuf(stream_, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool ReplacingFile::commit(std::string& error)
{
    if (!stream_) {
        error = cannotWrite(targetPath_, failureReason(EBADF));
        return false;
    }
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!flushed || !closed) {
        error = cannotWrite(targetPath_, failureReason(writeError_ ? writeError_ : EIO));
        discard();
        return false;
    }
    if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        error = cannotWrite(targetPath_, failureReason(errno));
        discard();
        return false;
    }
    temporaryPath_.clear();
    return true;
}

void ReplacingFile::discard()
{
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

} // namespace vornakel
