/*
 * Maps a regular file read-only in the constructor and unmaps it in the destructor; the descriptor
 * is closed right after mmap, since the mapping stays valid without it.
 */
#include "platform/core/MappedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornakel {

MappedFile::MappedFile(const std::string& path, Links links)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    struct stat st {};
    // A failed fstat or a file that is not regular is reported as EINVAL; open failures keep their
    // errno.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = fd < 0 ? errno : EINVAL;
    } else if (st.st_size > 0) {
        void* data = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED)
            error_ = errno;
        else
            bytes_ = {static_cast<const std::uint8_t*>(data), std::size_t(st.st_size)};
    }
    if (fd >= 0)
        ::close(fd);
}

MappedFile::~MappedFile()
{
    if (!bytes_.empty())
        ::munmap(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
}

} // namespace vornakel
