#pragma once
// Run-time choice of the vector paths: the library is built for the baseline x86-64, and the AVX2
// kernels are compiled per function and taken only where the processor has AVX2.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORNAKEL_PIXELS_AVX2 1
#define VORNAKEL_AVX2_FN __attribute__((target("avx2")))
#endif

namespace vornakel::pixels::detail {

// Cleared by the tests to check the baseline paths on a machine that has AVX2.
inline bool& avx2Allowed()
{
    static bool allowed = true;
    return allowed;
}

inline bool haveAvx2()
{
#if defined(VORNAKEL_PIXELS_AVX2)
    static const bool have = __builtin_cpu_supports("avx2");
    return have && avx2Allowed();
#else
    return false;
#endif
}

} // namespace vornakel::pixels::detail
