/*
 * Whole-file reads and writes over POSIX descriptors, with each reported failure turned into a
 * user message through FailureText. Reads go through readRegularFile, which opens without
 * blocking, refuses anything but a regular file and reads no more than the size fstat reported.
 * Writes take one of two paths: writeWholeFile fills a fresh temporary beside the target from
 * createReplacementFile and renames it over the target, while overwriteFile rewrites a
 * single-linked file of the user's in place. Both push bytes through writeAll after clearing
 * errno, so a write that stops without an error reports code 0. The rest are small stat, access
 * and path helpers.
 */
#include "platform/core/Files.h"

#include "platform/core/FailureText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <random>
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
    // The largest uint64 value means no file is TooLarge, so only open, type and read failures
    // leave the bytes empty.
    return readRegularFile(path, std::numeric_limits<std::uint64_t>::max()).bytes;
}

BoundedRead readRegularFile(const std::string& path, std::uint64_t maxBytes)
{
    BoundedRead result;
    // O_NONBLOCK: a FIFO must not hold the program until some writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.problem = BoundedRead::Problem::CannotOpen;
        result.errorNumber = errno;
        return result;
    }
    struct stat st {};
    // fstat on the open descriptor checks the very file that was opened, not whatever the path
    // names a moment later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        result.problem = BoundedRead::Problem::NotAFile;
    else if (std::uint64_t(st.st_size) > maxBytes)
        result.problem = BoundedRead::Problem::TooLarge;
    if (result.problem != BoundedRead::Problem::None) {
        ::close(fd);
        return result;
    }
    // A size near the bound can exceed available memory; bad_alloc is reported as ReadFailed with
    // ENOMEM instead of escaping.
    try {
        result.bytes.resize(std::size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        result.problem = BoundedRead::Problem::ReadFailed;
        result.errorNumber = ENOMEM;
        return result;
    }
    // Reads go on after short reads and EINTR. If the file shrank after fstat, read returns 0
    // early and the final resize keeps only what was read; if it grew, the loop stops at the fstat
    // size. A read error clears the bytes.
    std::size_t done = 0;
    while (done < result.bytes.size()) {
        const ssize_t n = ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.problem = BoundedRead::Problem::ReadFailed;
            result.errorNumber = errno;
            result.bytes.clear();
            break;
        }
        if (n == 0)
            break; // cut short since the size was taken: what is there is the file
        done += std::size_t(n);
    }
    result.bytes.resize(done);
    ::close(fd);
    return result;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 leaves errno as the caller set it, which is how callers tell a
        // stalled write from a real error.
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// False, with the path and the reason in *error when given.
static bool failed(std::string* error, const std::string& path, const std::string& reason)
{
    if (error)
        *error = cannotWrite(path, reason);
    return false;
}

// ".name.1a2b3c4d.part" beside the target.
static std::string temporaryNameFor(const std::string& target, unsigned number)
{
    // Example: target "/a/b.ini" and number 0x1a2b give "/a/.b.ini.00001a2b.part"; a target
    // without a slash gets a relative name with no folder.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", number);
    return folder + "." + name + suffix;
}

int createReplacementFile(const std::string& target, std::string& temporaryPath)
{
    struct stat existing {};
    // Only a regular file's mode is copied; for a missing target or anything else the umask
    // decides.
    const bool replaces = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    std::random_device seed;
    std::minstd_rand numbers(seed());
    // A random suffix opened with O_EXCL never takes a name that exists; after 16 taken names the
    // call gives up with EEXIST.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = temporaryNameFor(target, unsigned(numbers()));
        // 0666: a new file gets the user's usual permissions through the umask.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Only the permission bits are copied, so setuid, setgid and sticky bits of the old file
        // are not carried over.
        if (replaces && ::fchmod(fd, existing.st_mode & 0777) != 0) {
            const int reason = errno;
            ::close(fd);
            ::unlink(candidate.c_str());
            // errno is restored after close and unlink so the caller reports the fchmod failure,
            // not theirs.
            errno = reason;
            return -1;
        }
        temporaryPath = candidate;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string createNewFile(const std::string& stem, const std::string& extension, std::string& error)
{
    for (int number = 1; number <= 10000; ++number) {
        // Example: stem "shot" and extension ".png" try "shot.png", then "shot-2.png",
        // "shot-3.png", up to "shot-10000.png".
        const std::string path = stem + (number == 1 ? std::string() : "-" + std::to_string(number)) + extension;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            error = cannotWrite(path, failureReason(errno));
            return {};
        }
    }
    // When all 10000 names are taken the failure is reported against the first name, as EEXIST.
    error = cannotWrite(stem + extension, failureReason(EEXIST));
    return {};
}

bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error)
{
    std::string temporary;
    const int fd = createReplacementFile(path, temporary);
    if (fd < 0)
        return failed(error, path, failureReason(errno));
    // errno is cleared so that a write returning 0 leaves reason 0, which failureReason words as a
    // write that stopped short.
    errno = 0;
    bool ok = writeAll(fd, bytes);
    int reason = errno;
    // A close error can carry a delayed write failure; it replaces the reason only when the writes
    // themselves succeeded.
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    // rename within one folder replaces the target in one step: readers see either the old file or
    // the whole new one.
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // On any failure the temporary is removed and the target is left as it was.
    if (ok)
        reason = errno;
    ::unlink(temporary.c_str());
    return failed(error, path, failureReason(reason));
}

static const char* const kNotARegularFile = "这不是普通文件";

bool overwriteFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error)
{
    const auto fail = [&](const std::string& reason) { return failed(error, path, reason); };
    // O_NONBLOCK: opening a FIFO planted at the path must not wait for a reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    // O_NOFOLLOW makes a symbolic link at the path fail with ELOOP, and O_NONBLOCK makes a FIFO
    // without a reader fail with ENXIO; both get their own wording.
    if (fd < 0) {
        switch (errno) {
        case ELOOP: return fail("这是一个符号链接");
        case ENXIO: return fail(kNotARegularFile); // a FIFO with no reader
        default: return fail(failureReason(errno));
        }
    }
    // The checks run on the open descriptor: a regular file owned by the effective user with
    // exactly one link, all before any byte is written, so a refused file is neither written nor
    // deleted.
    struct stat st {};
    std::string refused;
    if (::fstat(fd, &st) != 0)
        refused = failureReason(errno);
    else if (!S_ISREG(st.st_mode))
        refused = kNotARegularFile;
    else if (st.st_uid != ::geteuid())
        refused = "它属于另一个用户";
    else if (st.st_nlink != 1)
        refused = "它还有别的名字（硬链接）";
    if (!refused.empty()) {
        ::close(fd);
        return fail(refused);
    }
    errno = 0;
    bool ok = writeAll(fd, bytes);
    int writeError = errno;
    // Cut only a longer file: cutting to 0 and growing again would give its blocks away.
    if (ok && std::uint64_t(st.st_size) > bytes.size()) {
        // A file that was the same size or shorter is already fully covered by the writes and
        // needs no cut.
        ok = ::ftruncate(fd, off_t(bytes.size())) == 0;
        writeError = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    // On failure after writing began the file is deleted rather than left holding a mix of old and
    // new bytes.
    if (ok)
        return true;
    ::unlink(path.c_str());
    return fail(failureReason(writeError));
}

bool deleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string whyNotWritable(const std::string& folder)
{
    // AT_EACCESS checks with the effective ids; creating an entry needs both write and search
    // permission on the folder.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return {};
    return failureReason(errno);
}

std::string fileCreationProblem(const std::string& path)
{
    struct stat status {};
    // lstat records whether anything was at the path before, so only a file this check itself
    // created is removed.
    const bool existed = ::lstat(path.c_str(), &status) == 0;
    // No O_TRUNC: an existing file is opened for writing but its contents stay as they were.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return failureReason(errno);
    ::close(fd);
    if (!existed)
        ::unlink(path.c_str());
    return {};
}

bool createDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

std::string baseName(const std::string& path)
{
    std::string trimmed = path;
    // Trailing slashes are dropped but a lone "/" is kept, so "/a/b/" gives "b" and "/" gives
    // empty text.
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
