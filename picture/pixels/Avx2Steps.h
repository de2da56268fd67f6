#pragma once
// Per-byte steps shared by the AVX2 kernels, 32 bytes at a time.
#include "picture/pixels/CpuFeatures.h"

#if defined(VORNAKEL_PIXELS_AVX2)

namespace vornakel::pixels::detail::avx2 {

VORNAKEL_AVX2_FN inline __m256i select(__m256i mask, __m256i ifSet, __m256i ifClear)
{
    return _mm256_blendv_epi8(ifClear, ifSet, mask);
}

// floor(k / 100) for 16-bit k up to 43698.
VORNAKEL_AVX2_FN inline __m256i divideBy100(__m256i k)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(k, _mm256_set1_epi16(5243)), 3);
}

// (bytes x factor + bias) / 100, per byte, bytes and bias lanes 8-bit, result 8-bit.
VORNAKEL_AVX2_FN inline __m256i scaleBy(__m256i bytes, __m256i factor16, __m256i bias)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(bytes, zero), factor16),
                                        _mm256_unpacklo_epi8(bias, zero));
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(bytes, zero), factor16),
                                        _mm256_unpackhi_epi8(bias, zero));
    return _mm256_packus_epi16(divideBy100(lo), divideBy100(hi));
}

// A channel pulled toward the mid value by a per cent: at or above it loses ceil(d), below it
// gains floor(d), d = |v - mid| x a / 100.
VORNAKEL_AVX2_FN inline __m256i pullToward(__m256i v, __m256i mid, __m256i a16)
{
    const __m256i atOrAbove = _mm256_cmpeq_epi8(_mm256_max_epu8(v, mid), v);
    const __m256i distance = _mm256_or_si256(_mm256_subs_epu8(v, mid), _mm256_subs_epu8(mid, v));
    const __m256i step = scaleBy(distance, a16, _mm256_and_si256(atOrAbove, _mm256_set1_epi8(99)));
    return select(atOrAbove, _mm256_sub_epi8(v, step), _mm256_add_epi8(v, step));
}

} // namespace vornakel::pixels::detail::avx2

#endif
