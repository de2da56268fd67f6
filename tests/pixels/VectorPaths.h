#pragma once
// Runs a check once on the machine's own vector paths and once on the baseline paths that
// machines without AVX2 take, so that both are held to the same rules here.
#include <gtest/gtest.h>

#include "picture/pixels/CpuFeatures.h"

namespace vornakel::pixels::test {

template <class Check>
void onEveryVectorPath(Check&& check)
{
    for (const bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "AVX2 where the machine has it" : "baseline");
        detail::avx2Allowed() = avx2;
        check();
    }
    detail::avx2Allowed() = true;
}

} // namespace vornakel::pixels::test
