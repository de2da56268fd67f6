/*
 * Reads a band of rows from the BMP file with pread at an absolute offset, so several readers can
 * share one descriptor without a common file position; read fills the buffer and bgr maps a row
 * index into it.
 */
#include "platform/formats/BmpFileRows.h"

#include "platform/core/FailureText.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vornakel {

BmpFileRows::BmpFileRows(const BmpSource& source, std::uint32_t maxRows)
    : source_(source), buffer_(source.layout.stride * maxRows)
{
}

bool BmpFileRows::read(std::uint32_t top, std::uint32_t count)
{
    const BmpLayout& layout = source_.layout;
    // Bottom-up files store the band's last row first: height 100, top 10, count 16 gives stored
    // rows 74 to 89.
    const std::uint32_t firstStored = layout.topDown ? top : layout.height - top - count;
    const std::uint64_t offset = layout.pixelOffset + std::uint64_t(layout.stride) * firstStored;
    const std::size_t length = layout.stride * count;
    for (std::size_t done = 0; done < length;) {
        const ssize_t got = ::pread(source_.fd, buffer_.data() + done, length - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            const int error = got == 0 ? EIO : errno; // 0: the file became shorter
            error_ = cannotRead(source_.path, failureReason(error));
            return false;
        }
        done += std::size_t(got);
    }
    // count_ changes only after a full read, since bgr counts bottom-up rows back from it.
    count_ = count;
    return true;
}

} // namespace vornakel
