#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vornakel {

namespace {

bool readAt(int fd, void* buffer, std::size_t size, off_t offset)
{
    return ::pread(fd, buffer, size, offset) == ssize_t(size);
}

// The dynamic loader maps a library's segments straight from the file, and touching a segment
// that lies beyond the end of a truncated file kills the program with SIGBUS. Only a shared
// object whose segments all lie within the file is handed to the loader.
bool segmentsLieWithinFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    Elf64_Ehdr header {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAt(fd, &header, sizeof header, 0)
        && std::equal(header.e_ident, header.e_ident + SELFMAG, ELFMAG) && header.e_ident[EI_CLASS] == ELFCLASS64
        && header.e_type == ET_DYN && header.e_phentsize == sizeof(Elf64_Phdr) && header.e_phnum > 0
        && header.e_phoff + std::uint64_t(header.e_phnum) * sizeof(Elf64_Phdr) <= std::uint64_t(st.st_size);
    if (ok) {
        std::vector<Elf64_Phdr> segments(header.e_phnum);
        ok = readAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), off_t(header.e_phoff));
        for (std::size_t i = 0; ok && i < segments.size(); ++i) {
            const Elf64_Phdr& segment = segments[i];
            ok = segment.p_offset <= std::uint64_t(st.st_size)
                && segment.p_filesz <= std::uint64_t(st.st_size) - segment.p_offset;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

SharedLibraryFunction::SharedLibraryFunction(std::string libraryPath, std::string functionName)
    : libraryPath_(std::move(libraryPath)), functionName_(std::move(functionName))
{
}

void* SharedLibraryFunction::address()
{
    if (tried_)
        return address_;
    tried_ = true;
    // Local binding keeps the library's symbols out of the program's namespace. The library is
    // never unloaded: what it set up may still point into it.
    if (!segmentsLieWithinFile(libraryPath_)) {
        error_ = libraryPath_ + " is not a complete shared library";
        return nullptr;
    }
    void* library = ::dlopen(libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* message = ::dlerror();
        error_ = message ? message : "cannot load " + libraryPath_;
        return nullptr;
    }
    ::dlerror();
    address_ = ::dlsym(library, functionName_.c_str());
    if (!address_) {
        const char* message = ::dlerror();
        error_ = message ? message : functionName_ + " not found in " + libraryPath_;
    }
    return address_;
}

} // namespace vornakel
