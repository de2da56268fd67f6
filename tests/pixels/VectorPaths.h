#pragma once
// Runs a check once on each vector path: AVX-512 where the machine has it, AVX2, and the baseline
// that machines without either take, so that every path is held to the same rules here.
#include <gtest/gtest.h>

#include "picture/pixels/CpuFeatures.h"

namespace vornakel::pixels::test {

template <class Check>
void onEveryVectorPath(Check&& check)
{
    using detail::VectorPath;
    for (const VectorPath path : {VectorPath::Avx512, VectorPath::Avx2, VectorPath::Baseline}) {
        SCOPED_TRACE(path == VectorPath::Avx512 ? "AVX-512 where the machine has it"
                     : path == VectorPath::Avx2 ? "AVX2 where the machine has it"
                                                : "baseline");
        detail::vectorPathAllowed() = path;
        check();
    }
    detail::vectorPathAllowed() = VectorPath::Avx512;
}

// run() on every vector path gives the bytes it gives on the baseline path.
template <class Run>
void expectSameOnEveryVectorPath(Run&& run)
{
    using detail::VectorPath;
    detail::vectorPathAllowed() = VectorPath::Baseline;
    const auto baseline = run();
    for (const VectorPath path : {VectorPath::Avx2, VectorPath::Avx512}) {
        detail::vectorPathAllowed() = path;
        EXPECT_TRUE(run() == baseline) << (path == VectorPath::Avx512 ? "AVX-512" : "AVX2") << " differs from the baseline";
    }
    detail::vectorPathAllowed() = VectorPath::Avx512;
}

} // namespace vornakel::pixels::test
