#include "picture/pixels/PixelReversal.h"

#include <array>
#include <cstring>

#include "picture/pixels/CpuFeatures.h"

namespace vornakel::pixels::detail {

namespace {

// Pixels [0, count) of to from the source pixels that end at from's pixel count-1, one by one.
void reverseScalar(const std::uint8_t* from, std::uint8_t* to, std::size_t count)
{
    const std::uint8_t* last = from + 3 * count;
    for (std::size_t c = 0; c < count; ++c)
        std::memcpy(to + 3 * c, last - 3 * (c + 1), 3);
}

#if defined(VORNAKEL_PIXELS_AVX2)

// 8 pixels a step. The load starts 8 bytes early so that nothing past the row is read; the two
// groups of four pixels change lanes, each lane reverses its four, and the 24 bytes are joined.
VORNAKEL_AVX2_FN std::size_t reverseAvx2(const std::uint8_t* from, std::uint8_t* to, std::size_t count)
{
    const __m256i split = _mm256_setr_epi32(5, 6, 7, 0, 2, 3, 4, 0);
    const __m256i reverseFour = _mm256_setr_epi8(9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, -1, -1, -1, -1,
                                                 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0);
    const __m256i sixDwords = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0);
    std::size_t c = 0;
    for (; c + 8 <= count; c += 8) {
        const std::uint8_t* group = from + 3 * (count - c - 8); // the source pixels of to's c..c+7
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group - 8));
        const __m256i turned = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(in, split), reverseFour);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(to + 3 * c), sixDwords,
                               _mm256_permutevar8x32_epi32(turned, join));
    }
    return c;
}

#endif

#if defined(VORNAKEL_PIXELS_AVX512)

// 21 pixels a step: one byte permute over a register that starts one byte early.
constexpr std::array<std::uint8_t, 64> kReverse21 = [] {
    std::array<std::uint8_t, 64> index{};
    for (int k = 0; k < 63; ++k)
        index[std::size_t(k)] = std::uint8_t(1 + 3 * (20 - k / 3) + k % 3);
    return index;
}();

VORNAKEL_AVX512_FN std::size_t reverseAvx512(const std::uint8_t* from, std::uint8_t* to, std::size_t count)
{
    const __m512i index = _mm512_loadu_si512(kReverse21.data());
    const __mmask64 pixelBytes = (__mmask64(1) << 63) - 1;
    std::size_t c = 0;
    for (; c + 21 <= count; c += 21) {
        const std::uint8_t* group = from + 3 * (count - c - 21);
        const __m512i in = _mm512_loadu_si512(group - 1);
        _mm512_mask_storeu_epi8(to + 3 * c, pixelBytes, _mm512_permutexvar_epi8(index, in));
    }
    return c;
}

#endif

} // namespace

void reversePixels(const std::uint8_t* from, std::uint8_t* to, std::size_t count)
{
    std::size_t done = 0;
#if defined(VORNAKEL_PIXELS_AVX512)
    if (haveAvx512())
        done = reverseAvx512(from, to, count);
#endif
#if defined(VORNAKEL_PIXELS_AVX2)
    if (haveAvx2())
        done += reverseAvx2(from, to + 3 * done, count - done);
#endif
    // The pixels left are the first ones of the source row.
    reverseScalar(from, to + 3 * done, count - done);
}

} // namespace vornakel::pixels::detail
