#pragma once
// PageBuffer: a large buffer of anonymous memory pages. Pages cost memory only once written, and
// release() gives written ones back to the system while the buffer stays usable (they read as
// zero afterwards), so a buffer that is consumed front to back shrinks as it goes.
#include <cstddef>
#include <cstdint>

namespace vornakel::recording {

class PageBuffer {
public:
    PageBuffer() = default;
    // Throws std::bad_alloc when the address space cannot be had.
    explicit PageBuffer(std::size_t size);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Gives back the whole pages inside [begin, end); bytes of partly covered pages stay.
    void release(std::size_t begin, std::size_t end);

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace vornakel::recording
