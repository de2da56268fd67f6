#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PictureFixtures.h"
#include "VectorPaths.h"
#include "picture/pixels/ColourRoutines.h"
#include "picture/pixels/Rotations.h"

namespace vornakel::pixels::test {
namespace {

// A picture larger than the literal-rule tests use: several bands of a quarter turn, rows that end
// in every part of a vector group. Each wider path gives the baseline's bytes.
TEST(VectorPaths, WiderPathsGiveTheBaselineBytesOnALargePicture)
{
    std::mt19937 random(5);
    const int w = 1283, h = 731;
    const BmpImage image = randomPicture(w, h, random);
    for (const int a : {-100, -37, -1, 1, 37, 100}) {
        SCOPED_TRACE("amount " + std::to_string(a));
        expectSameOnEveryVectorPath([&] { return ApplyBrightness(image, w, h, a); });
        expectSameOnEveryVectorPath([&] { return ApplyChannelShift(image, w, h, a, kGreenChannelOffset); });
        expectSameOnEveryVectorPath([&] { return ApplyContrast(image, w, h, a); });
        expectSameOnEveryVectorPath([&] { return ApplySaturation(image, w, h, a); });
    }
    expectSameOnEveryVectorPath([&] { return RotatePictureLeft(image, w, h); });
    expectSameOnEveryVectorPath([&] { return RotatePictureRight(image, w, h); });
    expectSameOnEveryVectorPath([&] { return RotatePicture180(image, w, h); });
}

} // namespace
} // namespace vornakel::pixels::test
