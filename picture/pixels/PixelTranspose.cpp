#include "picture/pixels/PixelTranspose.h"

#include <array>
#include <cstring>

#include "picture/pixels/CpuFeatures.h"

namespace vornakel::pixels::detail {

namespace {

void turnPixelBlocksScalar(const std::uint8_t* const from[8], std::ptrdiff_t fromStep, std::uint8_t* to,
                           std::ptrdiff_t toRowStep, std::ptrdiff_t toBlockStep, std::size_t blocks)
{
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::ptrdiff_t fromOffset = std::ptrdiff_t(k) * fromStep;
        std::uint8_t* block = to + std::ptrdiff_t(k) * toBlockStep;
        for (std::ptrdiff_t j = 0; j < 8; ++j)
            for (std::ptrdiff_t i = 0; i < 8; ++i)
                std::memcpy(block + j * toRowStep + 3 * i, from[i] + fromOffset + 3 * j, 3);
    }
}

#if defined(VORNAKEL_PIXELS_AVX2)

// Pixels widened to 32 bits, a dword transpose in registers, then narrowed back to 24 bytes.
template <Spill S>
VORNAKEL_AVX2_FN void turnPixelBlocksAvx2(const std::uint8_t* const from[8], std::ptrdiff_t fromStep,
                                          std::uint8_t* to, std::ptrdiff_t toRowStep,
                                          std::ptrdiff_t toBlockStep, std::size_t blocks)
{
    // Each lane holds 4 pixels at bytes 4..15 (the loads start 4 bytes early so that nothing past
    // the eighth pixel is read).
    const __m256i widen = _mm256_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1,
                                           4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i narrow = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // The 24 bytes at the start of the register, or at its end for a spill before them.
    const __m256i join = S == Spill::Before ? _mm256_setr_epi32(3, 7, 0, 1, 2, 4, 5, 6)
                                            : _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::ptrdiff_t fromOffset = std::ptrdiff_t(k) * fromStep;
        __m256i row[8];
        for (int i = 0; i < 8; ++i) {
            const std::uint8_t* p = from[i] + fromOffset;
            row[i] = _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 8),
                                                             reinterpret_cast<const __m128i*>(p - 4)),
                                         widen);
        }
        __m256i pairs[8];
        for (int i = 0; i < 8; i += 2) {
            pairs[i] = _mm256_unpacklo_epi32(row[i], row[i + 1]);
            pairs[i + 1] = _mm256_unpackhi_epi32(row[i], row[i + 1]);
        }
        __m256i quads[8]; // quads[4q + c]: rows 4q..4q+3 of pixel c (lane 0) and c + 4 (lane 1)
        for (int q = 0; q < 2; ++q) {
            const __m256i* p = pairs + 4 * q;
            quads[4 * q + 0] = _mm256_unpacklo_epi64(p[0], p[2]);
            quads[4 * q + 1] = _mm256_unpackhi_epi64(p[0], p[2]);
            quads[4 * q + 2] = _mm256_unpacklo_epi64(p[1], p[3]);
            quads[4 * q + 3] = _mm256_unpackhi_epi64(p[1], p[3]);
        }
        std::uint8_t* block = to + std::ptrdiff_t(k) * toBlockStep;
        for (int c = 0; c < 4; ++c) {
            const __m256i columns[2] = {_mm256_permute2x128_si256(quads[c], quads[4 + c], 0x20),
                                        _mm256_permute2x128_si256(quads[c], quads[4 + c], 0x31)};
            for (int half = 0; half < 2; ++half) {
                const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(columns[half], narrow), join);
                std::uint8_t* d = block + std::ptrdiff_t(c + 4 * half) * toRowStep;
                if constexpr (S == Spill::After) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), packed);
                } else if constexpr (S == Spill::Before) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d - 8), packed);
                } else {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(packed, 1));
                }
            }
        }
    }
}

#endif

#if defined(VORNAKEL_PIXELS_AVX512)

// Where lane L of the result register m comes from: result rows m (lanes 0..23) and m + 4 (lanes
// 32..55), or 8 lanes further on for a spill before the rows; bit 6 chooses the second register of
// a pair. Built at compile time: the kernel runs once per 8 source rows of a band.
struct TurnIndices {
    std::array<std::uint8_t, 64> pick[4];
    std::uint64_t lastFour = 0; // lanes taken from source rows 4..7
};

constexpr TurnIndices turnIndices(int shift)
{
    TurnIndices t{};
    for (int lane = 0; lane < 64; ++lane) {
        const int within = lane % 32 - shift;
        if (within < 0 || within >= 24)
            continue;
        const int i = within / 3; // source row
        for (int m = 0; m < 4; ++m) {
            const int j = m + 4 * (lane / 32); // result row
            const int byte = 3 * j + within % 3;
            t.pick[m][std::size_t(lane)] = std::uint8_t(((i % 4) / 2) << 6 | (8 + 32 * (i % 2) + byte));
        }
        if (i >= 4)
            t.lastFour |= std::uint64_t(1) << lane;
    }
    return t;
}

constexpr TurnIndices kTurnIndices = turnIndices(0);
constexpr TurnIndices kTurnIndicesShifted = turnIndices(8);

// Two source rows per register (each loaded as 32 bytes ending at its 24th, so at lanes 8..31 and
// 40..63), then one byte permute across two registers per four source rows: each result register
// holds result rows m (lanes 0..23) and m + 4 (lanes 32..55). Stored with byte masks, or, where
// the caller allows it, as 32 bytes whose last (or first) 8 the next block along the row overwrites
// (plain stores that never split into masked parts).
// The halves of a register. (GCC 12 warns about the cast and extract intrinsics' undefined upper
// parts; a shuffle says the same without them.)
using Quad = long long __attribute__((vector_size(64)));
VORNAKEL_AVX512_FN inline __m256i lowerHalf(__m512i v)
{
    return __m256i(__builtin_shufflevector(Quad(v), Quad(v), 0, 1, 2, 3));
}
VORNAKEL_AVX512_FN inline __m256i upperHalf(__m512i v)
{
    return __m256i(__builtin_shufflevector(Quad(v), Quad(v), 4, 5, 6, 7));
}

template <Spill S>
VORNAKEL_AVX512_FN void turnPixelBlocksAvx512(const std::uint8_t* const from[8], std::ptrdiff_t fromStep,
                                              std::uint8_t* to, std::ptrdiff_t toRowStep,
                                              std::ptrdiff_t toBlockStep, std::size_t blocks)
{
    constexpr const TurnIndices& indices = S == Spill::Before ? kTurnIndicesShifted : kTurnIndices;
    __m512i pick[4];
    for (int m = 0; m < 4; ++m)
        pick[m] = _mm512_loadu_si512(indices.pick[m].data());
    // Copies in registers: every byte store could alias the caller's array.
    const std::uint8_t* source[8];
    for (int i = 0; i < 8; ++i)
        source[i] = from[i] - 8;
    const __mmask64 lastFour = indices.lastFour;
    const __mmask32 rowBytes = 0xFFFFFF;
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::ptrdiff_t fromOffset = std::ptrdiff_t(k) * fromStep;
        __m512i pairs[4];
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            const __m512i first = _mm512_maskz_loadu_epi64(0x0F, source[2 * q] + fromOffset);
            const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source[2 * q + 1] + fromOffset));
            pairs[q] = _mm512_mask_broadcast_i64x4(first, 0xF0, second);
        }
        std::uint8_t* block = to + std::ptrdiff_t(k) * toBlockStep;
#pragma GCC unroll 4
        for (int m = 0; m < 4; ++m) {
            const __m512i fromFirstFour = _mm512_permutex2var_epi8(pairs[0], pick[m], pairs[1]);
            const __m512i fromLastFour = _mm512_permutex2var_epi8(pairs[2], pick[m], pairs[3]);
            const __m512i rows = _mm512_mask_blend_epi8(lastFour, fromFirstFour, fromLastFour);
            auto* upper = reinterpret_cast<__m256i*>(block + m * toRowStep);
            auto* lower = reinterpret_cast<__m256i*>(block + (m + 4) * toRowStep);
            if constexpr (S == Spill::After) {
                _mm256_storeu_si256(upper, lowerHalf(rows));
                _mm256_storeu_si256(lower, upperHalf(rows));
            } else if constexpr (S == Spill::Before) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + m * toRowStep - 8), lowerHalf(rows));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + (m + 4) * toRowStep - 8), upperHalf(rows));
            } else {
                _mm256_mask_storeu_epi8(upper, rowBytes, lowerHalf(rows));
                _mm256_mask_storeu_epi8(lower, rowBytes, upperHalf(rows));
            }
        }
    }
}

#endif

} // namespace

void turnPixelBlocks(const std::uint8_t* const from[8], std::ptrdiff_t fromStep, std::uint8_t* to,
                     std::ptrdiff_t toRowStep, std::ptrdiff_t toBlockStep, std::size_t blocks, Spill spill)
{
#if defined(VORNAKEL_PIXELS_AVX512)
    if (haveAvx512()) {
        switch (spill) {
        case Spill::After: return turnPixelBlocksAvx512<Spill::After>(from, fromStep, to, toRowStep, toBlockStep, blocks);
        case Spill::Before: return turnPixelBlocksAvx512<Spill::Before>(from, fromStep, to, toRowStep, toBlockStep, blocks);
        case Spill::None: return turnPixelBlocksAvx512<Spill::None>(from, fromStep, to, toRowStep, toBlockStep, blocks);
        }
    }
#endif
#if defined(VORNAKEL_PIXELS_AVX2)
    if (haveAvx2()) {
        switch (spill) {
        case Spill::After: return turnPixelBlocksAvx2<Spill::After>(from, fromStep, to, toRowStep, toBlockStep, blocks);
        case Spill::Before: return turnPixelBlocksAvx2<Spill::Before>(from, fromStep, to, toRowStep, toBlockStep, blocks);
        case Spill::None: return turnPixelBlocksAvx2<Spill::None>(from, fromStep, to, toRowStep, toBlockStep, blocks);
        }
    }
#endif
    turnPixelBlocksScalar(from, fromStep, to, toRowStep, toBlockStep, blocks);
}

} // namespace vornakel::pixels::detail
