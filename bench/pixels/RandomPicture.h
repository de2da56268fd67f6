#pragma once
// The picture both pixel benchmarks run on: 3840 x 2160 random pixels, the same every run.
#include <random>

#include "platform/core/BmpImage.h"

namespace vornakel::bench {

inline constexpr int kPictureWidth = 3840;
inline constexpr int kPictureHeight = 2160;

inline BmpImage randomPicture()
{
    BmpImage bytes = makeBmpImage(kPictureWidth, kPictureHeight);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = kBmpHeaderSize; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(byte(random));
    return bytes;
}

} // namespace vornakel::bench
