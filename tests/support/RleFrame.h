#pragma once
// Hand-made zstd frames that decompress to far more than they hold, for tests of hostile files.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace vornakel::testkit {

// A zstd frame of `head` (at most 128 KB) followed by `fill` bytes of `value`: the head as a raw
// block, the rest as RLE blocks of 128 KB, four bytes each. No checksum. A few KB decompress to
// gigabytes.
inline std::vector<std::uint8_t> rleFrame(const std::vector<std::uint8_t>& head, std::uint64_t fill, std::uint8_t value)
{
    // Magic, an 8-byte content size and no checksum, a window of 128 KB.
    std::vector<std::uint8_t> frame = {0x28, 0xB5, 0x2F, 0xFD, 0xC0, 0x38};
    const std::uint64_t total = head.size() + fill;
    for (int i = 0; i < 8; ++i)
        frame.push_back(std::uint8_t(total >> (8 * i)));
    const auto block = [&frame](bool last, std::uint32_t type, std::uint32_t size) {
        const std::uint32_t header = std::uint32_t(last) | type << 1 | size << 3;
        for (int i = 0; i < 3; ++i)
            frame.push_back(std::uint8_t(header >> (8 * i)));
    };
    if (!head.empty() || fill == 0) {
        block(fill == 0, 0, std::uint32_t(head.size()));
        frame.insert(frame.end(), head.begin(), head.end());
    }
    constexpr std::uint64_t kBlock = 128 * 1024;
    for (std::uint64_t left = fill; left > 0;) {
        const std::uint64_t n = std::min(kBlock, left);
        left -= n;
        block(left == 0, 1, std::uint32_t(n));
        frame.push_back(value);
    }
    return frame;
}

} // namespace vornakel::testkit
