/*
 * Maps a whole file read-only and private, keeping only its address and size. The destructor
 * unmaps exactly that range, and copying is deleted so that only one object ever unmaps it.
 */
#include "player/MappedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornakel::player {

MappedFile::MappedFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    struct stat st{};
    // Empty files are refused along with failed stats, since mmap rejects a zero length.
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        throw std::runtime_error("cannot read " + path);
    }
    // The descriptor is closed right after mapping because the mapping stays valid without it.
    void* data = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED)
        throw std::runtime_error("cannot map " + path + ": " + std::strerror(errno));
    data_ = static_cast<const std::uint8_t*>(data);
    size_ = std::size_t(st.st_size);
}

MappedFile::~MappedFile() { ::munmap(const_cast<std::uint8_t*>(data_), size_); }

} // namespace vornakel::player
