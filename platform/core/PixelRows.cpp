#include "platform/core/PixelRows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORNAKEL_HAVE_SSSE3_PACKER 1
#endif

namespace vornakel {

void packBgrxRowPortable(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width)
{
    // Four pixels at a time keep the loop simple for the compiler to unroll.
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

#ifdef VORNAKEL_HAVE_SSSE3_PACKER

namespace {

// Sixteen pixels a step: each group of four is packed into the low 12 bytes of a register, and the
// four groups are spliced into three 16-byte stores. The rest goes through the portable packer.
__attribute__((target("ssse3"))) void packBgrxRowSsse3(const std::uint8_t* src, std::uint8_t* dst,
                                                       std::uint32_t width)
{
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::uint32_t x = 0;
    for (; x + 16 <= width; x += 16, src += 64, dst += 48) {
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), pack);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16)), pack);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32)), pack);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48)), pack);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    packBgrxRowPortable(src, dst, width - x);
}

} // namespace

BgrxRowPacker ssse3BgrxRowPacker() { return __builtin_cpu_supports("ssse3") ? packBgrxRowSsse3 : nullptr; }

#else

BgrxRowPacker ssse3BgrxRowPacker() { return nullptr; }

#endif

namespace {

BgrxRowPacker fastestPacker()
{
    static const BgrxRowPacker packer = [] {
        const BgrxRowPacker ssse3 = ssse3BgrxRowPacker();
        return ssse3 ? ssse3 : packBgrxRowPortable;
    }();
    return packer;
}

} // namespace

void bmpRowsFromBgrx(const std::uint8_t* bgrx, std::size_t sourceStride, std::uint32_t firstRow, std::uint32_t rows,
                     BmpImage& picture)
{
    const std::uint32_t width = readLe32(picture.data() + 18);
    const std::uint32_t height = readLe32(picture.data() + 22);
    const std::size_t stride = bmpRowStride(width);
    const BgrxRowPacker packRow = fastestPacker();
    const std::size_t padding = stride - std::size_t(width) * 3;
    for (std::uint32_t y = 0; y < rows; ++y) {
        std::uint8_t* row = picture.data() + kBmpHeaderSize + stride * (height - 1 - firstRow - y);
        packRow(bgrx + sourceStride * y, row, width);
        if (padding)
            std::memset(row + std::size_t(width) * 3, 0, padding);
    }
}

void bmpFromBgrx(const std::uint8_t* bgrx, std::size_t sourceStride, std::uint32_t width, std::uint32_t height,
                 BmpImage& out)
{
    const std::size_t size = bmpFileSize(width, height);
    if (out.size() == size) { // storage of the right size is written over as it is
        writeBmpHeader(out.data(), width, height);
        bmpRowsFromBgrx(bgrx, sourceStride, 0, height, out);
        return;
    }
    // Otherwise the picture grows a stored row at a time, bottom row first: each row is cleared
    // (its padding must be zero) while it is in the first-level cache and packed over at once,
    // instead of a pass that zero-fills the whole picture before any row is packed.
    out.clear();
    out.reserve(size);
    out.resize(kBmpHeaderSize);
    writeBmpHeader(out.data(), width, height);
    const std::size_t stride = bmpRowStride(width);
    const BgrxRowPacker packRow = fastestPacker();
    for (std::uint32_t y = height; y-- > 0;) {
        const std::size_t at = out.size();
        out.resize(at + stride);
        packRow(bgrx + sourceStride * y, out.data() + at, width);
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

static_assert(std::endian::native == std::endian::little, "the fourth byte of a pixel is its top byte");

void copyBgrxOpaque(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* target,
                    std::size_t targetStride, std::uint32_t width, std::uint32_t height)
{
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* __restrict src = source + sourceStride * y;
        std::uint8_t* __restrict dst = target + targetStride * y;
        std::uint32_t x = 0;
#if defined(__SSE2__)
        // Four pixels a step (x86-64 always has SSE2): the copy runs at the speed of memory.
        const __m128i opaque = _mm_set1_epi32(std::int32_t(0xFF000000u));
        for (; x + 4 <= width; x += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + std::size_t(x) * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + std::size_t(x) * 4), _mm_or_si128(pixels, opaque));
        }
#endif
        for (; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, src + std::size_t(x) * 4, 4);
            pixel |= 0xFF000000u;
            std::memcpy(dst + std::size_t(x) * 4, &pixel, 4);
        }
    }
}

} // namespace vornakel
