#include "platform/core/TemporaryFolder.h"

#include "platform/core/FailureText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornakel {

namespace {

// More instances of the program than anyone runs at once.
constexpr int kMaxInstances = 64;

std::string quoted(const std::string& path) { return "“" + path + "”"; }

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Creates the folder (0700) unless it exists, and accepts it only as a directory of this user's
// own that nobody else may enter. Returns why not, or empty text.
std::string claimFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return "无法创建文件夹" + quoted(path) + "：" + failureReason(errno);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return "无法把" + quoted(path) + "用作私人文件夹：" +
               (errno == ENOTDIR || errno == ELOOP ? std::string("它不是文件夹") : failureReason(errno));
    std::string error;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        error = "无法使用文件夹" + quoted(path) + "：" + failureReason(errno);
    else if (info.st_uid != ::geteuid())
        error = "无法使用文件夹" + quoted(path) + "：它属于另一个用户";
    else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        error = "无法把文件夹" + quoted(path) + "设为私人：" + failureReason(errno);
    ::close(fd);
    return error;
}

// This instance's folder and the open lock file that keeps it ours.
struct Claim {
    std::string folder;
    int lockFd = -1;
    pid_t owner = 0; // a forked child shares the lock with its parent, so it claims anew
};

bool stillHeld(const Claim& claim)
{
    struct stat held {}, there {};
    return claim.lockFd >= 0 && claim.owner == ::getpid() && ::fstat(claim.lockFd, &held) == 0 &&
           ::lstat((claim.folder + ".instance").c_str(), &there) == 0 && held.st_dev == there.st_dev &&
           held.st_ino == there.st_ino;
}

enum class Slot { Ours, Taken, Failed };

// Takes the folder for this instance by a lock on a file in it, held until the process ends.
Slot lockSlot(const std::string& folder, Claim& claim, std::string& error)
{
    const std::string path = folder + ".instance";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "无法创建文件" + quoted(path) + "：" + failureReason(errno);
        return Slot::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        error = "无法使用文件" + quoted(path) + "：它不是本用户自己的文件";
        ::close(fd);
        return Slot::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        ::close(fd);
        if (lockError == EWOULDBLOCK)
            return Slot::Taken;
        error = "无法锁定文件" + quoted(path) + "：" + failureReason(lockError);
        return Slot::Failed;
    }
    claim = {folder, fd, ::getpid()}; // the descriptor stays open: the lock lasts as long as it does
    return Slot::Ours;
}

// The user's own folder in the base, which is also the first instance's.
std::string userFolder() { return temporaryFolderBase() + "/vornakel-" + std::to_string(::geteuid()); }

// The first instance uses the user's folder itself, every further one a numbered folder in it.
std::string instanceFolder(const std::string& own, int instance)
{
    return instance == 1 ? own : own + "/" + std::to_string(instance);
}

} // namespace

std::string temporaryFolderBase()
{
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (const char* value = std::getenv(name); value && *value)
            return withoutTrailingSlashes(value);
    return "/tmp";
}

PrivateFolder temporaryFolder()
{
    static std::mutex mutex;
    static Claim claim;
    std::lock_guard lock(mutex);
    const std::string own = userFolder();
    if (std::string error = claimFolder(own); !error.empty())
        return {{}, error};
    if (claim.folder.rfind(own + "/", 0) == 0 && claimFolder(withoutTrailingSlashes(claim.folder)).empty() && stillHeld(claim))
        return {claim.folder, {}};
    if (claim.lockFd >= 0)
        ::close(claim.lockFd);
    claim = {};
    for (int instance = 1; instance <= kMaxInstances; ++instance) {
        const std::string folder = instanceFolder(own, instance);
        std::string error = instance == 1 ? std::string() : claimFolder(folder);
        if (error.empty()) {
            const Slot slot = lockSlot(folder + "/", claim, error);
            if (slot == Slot::Ours)
                return {claim.folder, {}};
            if (slot == Slot::Taken)
                continue;
        }
        return {{}, error};
    }
    return {{}, "在" + quoted(own) + "中没有空闲的临时文件夹：运行的实例太多"};
}

} // namespace vornakel

namespace vornakel {

void forEachAbandonedTemporaryFolder(const std::function<void(const std::string& folder)>& visit)
{
    const std::string ours = temporaryFolder().path;
    if (ours.empty())
        return;
    const std::string own = userFolder();
    for (int instance = 1; instance <= kMaxInstances; ++instance) {
        const std::string folder = instanceFolder(own, instance) + "/";
        if (folder == ours) {
            visit(folder);
            continue;
        }
        // Another instance's folder, while none holds it: its lock file is ours for the visit.
        const int fd = ::open((folder + ".instance").c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            visit(folder);
        ::close(fd);
    }
}

std::string temporaryFilePath(const std::string& name)
{
    const std::string folder = temporaryFolder().path;
    return folder.empty() ? folder : folder + name;
}

} // namespace vornakel
