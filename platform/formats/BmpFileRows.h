#pragma once
// The rows of an open 24-bit BMP file, read a band at a time, so that a writer never holds the
// whole picture in memory and writers working side by side each read only their own rows.
#include "platform/core/BmpImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vornakel {

// An open BMP file and where it keeps its pixels; the path is for messages.
struct BmpSource {
    int fd = -1;
    BmpLayout layout;
    std::string path;
};

class BmpFileRows {
public:
    // Reads bands of at most maxRows rows.
    BmpFileRows(const BmpSource& source, std::uint32_t maxRows);

    // Reads the picture's rows top .. top + count - 1 (count <= maxRows). False, with error() set,
    // when the file cannot be read or has become shorter.
    bool read(std::uint32_t top, std::uint32_t count);
    // Row i of the band last read, counted from its top: width blue-green-red pixels.
    const std::uint8_t* bgr(std::uint32_t i) const
    {
        return buffer_.data() + source_.layout.stride * (source_.layout.topDown ? i : count_ - 1 - i);
    }
    // Why the last read failed, as a message for the user.
    const std::string& error() const { return error_; }

private:
    const BmpSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::uint32_t count_ = 0;
    std::string error_;
};

} // namespace vornakel
