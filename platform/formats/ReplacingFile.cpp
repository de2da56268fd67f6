#include "platform/formats/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace vornakel {

namespace {

std::string describe(const char* what, const std::string& path, int error)
{
    return std::string(what) + " \"" + path + "\": " + std::strerror(error);
}

// The temporary name: hidden, next to the target, so the final rename stays on one file system.
std::string temporaryNameFor(const std::string& target, unsigned number)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", number);
    return folder + "." + name + suffix;
}

} // namespace

ReplacingFile::ReplacingFile(std::string targetPath) : targetPath_(std::move(targetPath)) {}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::open(std::string& error)
{
    std::random_device seed;
    std::minstd_rand numbers(seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = temporaryNameFor(targetPath_, unsigned(numbers()));
        // 0666 so that the saved picture gets the user's usual permissions through the umask.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = describe("Cannot create the picture file", targetPath_, errno);
            return false;
        }
        stream_ = ::fdopen(fd, "wb");
        if (!stream_) {
            error = describe("Cannot create the picture file", targetPath_, errno);
            ::close(fd);
            ::unlink(candidate.c_str());
            return false;
        }
        temporaryPath_ = candidate;
        std::setvbuf(stream_, nullptr, _IOFBF, 1 << 16);
        return true;
    }
    error = "Cannot create the picture file \"" + targetPath_ + "\": no free temporary name";
    return false;
}

bool ReplacingFile::commit(std::string& error)
{
    if (!stream_) {
        error = "Cannot write the picture file \"" + targetPath_ + "\": it is not open";
        return false;
    }
    errno = 0;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const int writeError = errno ? errno : EIO; // a stream error of an earlier write leaves errno unset
    const bool closed = std::fclose(stream_) == 0;
    const int closeError = errno ? errno : EIO;
    stream_ = nullptr;
    if (!written || !closed) {
        error = describe("Cannot write the picture file", targetPath_, written ? closeError : writeError);
        discard();
        return false;
    }
    if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        error = describe("Cannot replace the picture file", targetPath_, errno);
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
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

} // namespace vornakel
