#include "platform/core/PixelRows.h"

#include <cstring>

namespace vornakel {

namespace {

// One row BGRX -> BGR. Four pixels at a time keep the loop simple for the compiler to unroll.
inline void packRow(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width)
{
    std::uint32_t x = 0;
    for (; x + 4 <= width; x += 4, src += 16, dst += 12) {
        std::uint32_t p0, p1, p2, p3;
        std::memcpy(&p0, src, 4);
        std::memcpy(&p1, src + 4, 4);
        std::memcpy(&p2, src + 8, 4);
        std::memcpy(&p3, src + 12, 4);
        const std::uint32_t w0 = (p0 & 0xFFFFFFu) | (p1 << 24);
        const std::uint32_t w1 = ((p1 >> 8) & 0xFFFFu) | (p2 << 16);
        const std::uint32_t w2 = ((p2 >> 16) & 0xFFu) | (p3 << 8);
        std::memcpy(dst, &w0, 4);
        std::memcpy(dst + 4, &w1, 4);
        std::memcpy(dst + 8, &w2, 4);
    }
    for (; x < width; ++x, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

} // namespace

void bmpFromBgrx(const std::uint8_t* bgrx, std::size_t sourceStride, std::uint32_t width, std::uint32_t height,
                 BmpImage& out)
{
    const std::size_t stride = bmpRowStride(width);
    out.resize(bmpFileSize(width, height));
    writeBmpHeader(out.data(), width, height);
    const std::size_t padding = stride - std::size_t(width) * 3;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = out.data() + kBmpHeaderSize + stride * (height - 1 - y);
        packRow(bgrx + sourceStride * y, row, width);
        if (padding)
            std::memset(row + std::size_t(width) * 3, 0, padding);
    }
}

void bgrxFromBmp(const BmpView& bmp, std::uint8_t* bgrx, std::size_t targetStride)
{
    for (std::uint32_t y = 0; y < bmp.height; ++y) {
        const std::uint8_t* src = bmp.rowFromTop(y);
        std::uint8_t* dst = bgrx + targetStride * y;
        for (std::uint32_t x = 0; x < bmp.width; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 0xFF;
        }
    }
}

} // namespace vornakel
