/*
 * Owns one private anonymous mapping of size bytes, unmapped by the destructor. A move hands the
 * mapping over and leaves the source empty. release rounds its range inward to whole pages and
 * drops them with MADV_DONTNEED.
 */
#include "recording/format/PageBuffer.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace vornakel::recording {

namespace {

std::size_t pageSize()
{
    static const std::size_t size = std::size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

PageBuffer::PageBuffer(std::size_t size)
    : size_(size)
{
    // A zero size maps nothing: data() stays null and release does nothing.
    if (size == 0)
        return;
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<std::uint8_t*>(pages);
}

PageBuffer::~PageBuffer()
{
    if (data_)
        ::munmap(data_, size_);
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    if (this != &other) {
        // The old mapping moves into a local and is unmapped when the local leaves scope.
        PageBuffer gone(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void PageBuffer::release(std::size_t begin, std::size_t end)
{
    const std::size_t page = pageSize();
    // begin rounds up and end rounds down, so only whole pages go. With 4096-byte pages, [100,
    // 9000) becomes [4096, 8192). An end at or past size_ rounds up, so the mapping's last partial
    // page goes too.
    begin = (begin + page - 1) / page * page;
    end = end >= size_ ? (size_ + page - 1) / page * page : end / page * page;
    if (data_ && begin < end)
        ::madvise(data_ + begin, end - begin, MADV_DONTNEED);
}

} // namespace vornakel::recording
