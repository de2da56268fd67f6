#pragma once
// Run-time choice of the vector paths: the library is built for the baseline x86-64, and the AVX2
// and AVX-512 kernels are compiled per function and taken only where the processor has them.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORNAKEL_PIXELS_AVX2 1
#define VORNAKEL_AVX2_FN __attribute__((target("avx2")))
// AVX-512 with byte and word lanes and the byte permutes (VBMI).
#define VORNAKEL_PIXELS_AVX512 1
#define VORNAKEL_AVX512_FN __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))
#endif

namespace vornakel::pixels::detail {

// The widest vector paths the routines may take, in order: lowered by the tests to check the
// narrower paths on a machine that has the wider ones.
enum class VectorPath { Baseline, Avx2, Avx512 };

inline VectorPath& vectorPathAllowed()
{
    static VectorPath allowed = VectorPath::Avx512;
    return allowed;
}

inline bool haveAvx2()
{
#if defined(VORNAKEL_PIXELS_AVX2)
    static const bool have = __builtin_cpu_supports("avx2");
    return have && vectorPathAllowed() >= VectorPath::Avx2;
#else
    return false;
#endif
}

inline bool haveAvx512()
{
#if defined(VORNAKEL_PIXELS_AVX512)
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f")
                             && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")
                             && __builtin_cpu_supports("avx512vbmi");
    return have && vectorPathAllowed() >= VectorPath::Avx512;
#else
    return false;
#endif
}

} // namespace vornakel::pixels::detail
