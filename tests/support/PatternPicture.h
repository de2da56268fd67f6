#pragma once
// Test pictures shared by the test programs.
#include "platform/core/BmpImage.h"

#include <cstdint>
#include <random>

namespace vornakel::testkit {

// A w x h BmpImage of random pixels (zero padding) whose bytes differ from their neighbours, with
// some bytes at 0 and 255.
inline BmpImage patternPicture(int w, int h, std::uint32_t seed = 7)
{
    BmpImage bmp = makeBmpImage(std::uint32_t(w), std::uint32_t(h));
    std::mt19937 random(seed);
    const std::size_t stride = bmpRowStride(std::size_t(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) {
            const std::uint32_t r = random();
            bmp[kBmpHeaderSize + std::size_t(y) * stride + std::size_t(x)] =
                r % 17 == 0 ? 0 : r % 19 == 0 ? 255 : std::uint8_t(r >> 8);
        }
    return bmp;
}

} // namespace vornakel::testkit
