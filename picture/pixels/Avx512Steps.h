#pragma once
// Per-byte steps shared by the AVX-512 kernels, 64 bytes at a time.
#include <cstdint>

#include "picture/pixels/CpuFeatures.h"

#if defined(VORNAKEL_PIXELS_AVX512)

namespace vornakel::pixels::detail::avx512 {

// A 256-entry byte table held in four registers of 64 entries.
struct TableRegisters {
    __m512i quarter[4];
};

VORNAKEL_AVX512_FN inline TableRegisters loadTable(const std::uint8_t* table)
{
    TableRegisters t;
    for (int q = 0; q < 4; ++q)
        t.quarter[q] = _mm512_loadu_si512(table + 64 * q);
    return t;
}

// Every byte through the table: two permutes over two 64-entry halves, the top bit choosing.
VORNAKEL_AVX512_FN inline __m512i lookUp(const TableRegisters& t, __m512i v)
{
    const __m512i low = _mm512_permutex2var_epi8(t.quarter[0], v, t.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.quarter[2], v, t.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// The same for bytes known to be below 128: one permute over the first half (the top bit of a
// byte is not part of the index, so 128 + k gives entry k).
VORNAKEL_AVX512_FN inline __m512i lookUpBelow128(const TableRegisters& t, __m512i v)
{
    return _mm512_permutex2var_epi8(t.quarter[0], v, t.quarter[1]);
}

} // namespace vornakel::pixels::detail::avx512

#endif
