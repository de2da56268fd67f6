#pragma once
// The pixel walk shared by the colour routines: stored rows 0..height-1 at the standard row stride,
// pixels 0..width-1 of each, the padding stepped over. Only pixels wholly inside the bytes count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/BmpImage.h"

namespace vornakel::pixels::detail {

// Calls fn(offset, byteCount) for the pixel bytes of every stored row, in order.
template <class Fn>
void forEachPixelRow(std::size_t imageSize, int width, int height, Fn&& fn)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t stride = bmpRowStride(std::size_t(width));
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (std::size_t row = 0; row < std::size_t(height); ++row) {
        const std::size_t begin = kBmpHeaderSize + row * stride;
        if (begin >= imageSize)
            break;
        const std::size_t count = std::min(rowBytes, (imageSize - begin) / 3 * 3);
        if (count == 0)
            break;
        fn(begin, count);
    }
}

// A copy of source whose pixel rows have gone through kernel(rowBytes, byteCount) in place.
// Each row is copied and changed while it is still in the cache.
template <class Kernel>
BmpImage transformPixelRows(std::span<const std::uint8_t> source, int width, int height,
                            Kernel&& kernel)
{
    BmpImage out;
    out.reserve(source.size());
    std::size_t copied = 0;
    forEachPixelRow(source.size(), width, height, [&](std::size_t begin, std::size_t count) {
        out.insert(out.end(), source.begin() + copied, source.begin() + begin + count);
        kernel(out.data() + begin, count);
        copied = begin + count;
    });
    out.insert(out.end(), source.begin() + copied, source.end());
    return out;
}

} // namespace vornakel::pixels::detail
