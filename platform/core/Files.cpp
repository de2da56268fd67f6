#include "platform/core/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornakel {

bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        bytes.reserve(std::size_t(st.st_size));
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                bytes.clear();
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// False, with "Cannot write" the path and the reason in *error when given.
static bool failed(std::string* error, const std::string& path, const std::string& reason)
{
    if (error)
        *error = "Cannot write \"" + path + "\": " + reason;
    return false;
}

static std::string systemError(int error) { return error ? std::strerror(error) : "the write stopped short"; }

bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failed(error, path, systemError(errno));
    errno = 0;
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, 0644) == 0;
    int reason = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    if (ok)
        reason = errno;
    ::unlink(temporary.c_str());
    return failed(error, path, systemError(reason));
}

bool overwriteFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error)
{
    const auto fail = [&](const std::string& reason) { return failed(error, path, reason); };
    // O_NONBLOCK: opening a FIFO planted at the path must not wait for a reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        switch (errno) {
        case ELOOP: return fail("it is a symbolic link");
        case EISDIR: return fail("it is a folder");
        case ENXIO: return fail("it is not a regular file"); // a FIFO with no reader
        default: return fail(std::strerror(errno));
        }
    }
    struct stat st {};
    std::string refused;
    if (::fstat(fd, &st) != 0)
        refused = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        refused = "it is not a regular file";
    else if (st.st_uid != ::geteuid())
        refused = "it belongs to another user";
    else if (st.st_nlink != 1)
        refused = "it has other names (hard links)";
    if (!refused.empty()) {
        ::close(fd);
        return fail(refused);
    }
    errno = 0;
    bool ok = writeAll(fd, bytes);
    int writeError = errno;
    // Cut only a longer file: cutting to 0 and growing again would give its blocks away.
    if (ok && std::uint64_t(st.st_size) > bytes.size()) {
        ok = ::ftruncate(fd, off_t(bytes.size())) == 0;
        writeError = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (ok)
        return true;
    ::unlink(path.c_str());
    return fail(systemError(writeError));
}

bool deleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string whyNotWritable(const std::string& folder)
{
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return {};
    return std::strerror(errno);
}

std::string fileCreationProblem(const std::string& path)
{
    struct stat status {};
    const bool existed = ::lstat(path.c_str(), &status) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        char text[256];
        return strerror_r(errno, text, sizeof text);
    }
    ::close(fd);
    if (!existed)
        ::unlink(path.c_str());
    return {};
}

bool createDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

std::string baseName(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string findDirectoryName(const std::string& path)
{
    return directoryExists(path) ? baseName(path) : std::string();
}

} // namespace vornakel
