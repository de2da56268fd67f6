/*
 * Compares the colour routines (brightness, single-channel shift, contrast and saturation) on
 * 24-bit BMP images. Some tests use worked single pixels; others match the routines against the
 * literal rules on random pictures and colour grids. It also pins down edge cases: row padding and
 * the 54-byte header stay untouched, out-of-range amounts and unknown channel offsets throw, and
 * zero or negative sizes or a short source change only the whole pixels the bytes hold.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "LiteralRules.h"
#include "PictureFixtures.h"
#include "picture/pixels/ColourRoutines.h"

namespace vornakel::pixels::test {
namespace {

using Routine = std::function<BmpImage(const BmpImage&, int, int, int)>;

// These wrappers give the four routines one signature, so a case can hold any of them; redShift
// fixes the offset to the red channel.
BmpImage brightness(const BmpImage& s, int w, int h, int a) { return ApplyBrightness(s, w, h, a); }
BmpImage contrast(const BmpImage& s, int w, int h, int a) { return ApplyContrast(s, w, h, a); }
BmpImage saturation(const BmpImage& s, int w, int h, int a) { return ApplySaturation(s, w, h, a); }
BmpImage redShift(const BmpImage& s, int w, int h, int a) { return ApplyChannelShift(s, w, h, a, kRedChannelOffset); }

// One pixel in, one pixel out, through a routine on a 1 x 1 picture.
Rgb onePixel(const Routine& routine, Rgb colour, int amount)
{
    // The 1 x 1 picture is passed with its size, and the single pixel at 0, 0 is read back.
    const BmpImage image = solidPicture(1, 1, colour);
    return pixelAt(routine(image, 1, 1, amount), 1, 1, 0, 0);
}

struct PixelCase {
    std::string name;
    Routine routine;
    Rgb in;
    int amount;
    Rgb out;
};

TEST(ColourRoutines, WorkedExamples)
{
    // At amount 0, brightness leaves 0 and 255 alone, while the red shift still moves red 0 to 1
    // and 255 to 254. In the saturation -100 case, 125 is halfway between the largest channel,
    // 200, and the smallest, 50.
    const PixelCase cases[] = {
        {"brightness +100 clamps at 254", brightness, {255, 160, 0}, 100, {254, 254, 100}},
        {"brightness -100 clamps at 1", brightness, {50, 100, 200}, -100, {1, 1, 100}},
        {"brightness +1 near the top", brightness, {254, 253, 0}, 1, {254, 254, 1}},
        {"brightness 0 keeps 0 and 255", brightness, {0, 255, 7}, 0, {0, 255, 7}},
        {"red shift 0 clamps red only", redShift, {0, 255, 0}, 0, {1, 255, 0}},
        {"red shift 0 turns 255 into 254", redShift, {255, 0, 255}, 0, {254, 0, 255}},
        {"contrast 0 keeps the picture", contrast, {0, 255, 3}, 0, {0, 255, 3}},
        // A single pixel (200, 50, 131) has the mean 127.
        {"contrast -33 around 127", contrast, {200, 50, 131}, -33, {175, 75, 129}},
        {"contrast -100 flattens to the mean", contrast, {200, 50, 131}, -100, {127, 127, 127}},
        {"contrast +10 lifts a value equal to the mean", contrast, {127, 127, 127}, 10, {137, 137, 137}},
        {"contrast -10 keeps a value equal to the mean", contrast, {127, 127, 127}, -10, {127, 127, 127}},
        {"saturation 0 keeps the picture", saturation, {0, 255, 9}, 0, {0, 255, 9}},
        {"saturation -100 greys to the mid value", saturation, {200, 100, 50}, -100, {125, 125, 125}},
        {"saturation -50", saturation, {200, 100, 50}, -50, {162, 112, 87}},
        {"saturation +100 dark pixel", saturation, {200, 100, 50}, 100, {250, 100, 0}},
        {"saturation +100 light pixel", saturation, {250, 200, 100}, 100, {255, 200, 95}},
        {"saturation +50 at V1 + V3 = 255", saturation, {200, 100, 55}, 50, {227, 100, 28}},
        {"saturation +20 dark grey", saturation, {100, 100, 100}, 20, {100, 80, 120}},
        {"saturation +20 light grey", saturation, {200, 200, 200}, 20, {200, 189, 211}},
        {"saturation +20 red ties green at the top", saturation, {200, 200, 50}, 20, {200, 210, 40}},
        {"saturation +20 red ties green at the bottom", saturation, {50, 50, 200}, 20, {50, 40, 210}},
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(onePixel(c.routine, c.in, c.amount), c.out) << c.name;
}

TEST(ColourRoutines, ContrastOfAFlatPicture)
{
    // Every pixel red 10, green 20, blue 30: mean 20.
    const BmpImage image = solidPicture(3, 2, {10, 20, 30});
    // At -50 each channel moves halfway toward the mean: 10 becomes 15 and 30 becomes 25, while
    // green, already at the mean, stays 20.
    EXPECT_EQ(ContrastMean(image, 3, 2), 20);
    EXPECT_EQ(pixelAt(ApplyContrast(image, 3, 2, 50), 3, 2, 2, 1), (Rgb{1, 70, 80}));
    EXPECT_EQ(pixelAt(ApplyContrast(image, 3, 2, -50), 3, 2, 0, 0), (Rgb{15, 20, 25}));
}

TEST(ColourRoutines, ContrastOfBlackAndWhite)
{
    BmpImage image = solidPicture(2, 1, {0, 0, 0});
    setPixel(image, 2, 1, 1, 0, {255, 255, 255});
    EXPECT_EQ(ContrastMean(image, 2, 1), 127); // 127.5 truncated
    const BmpImage result = ApplyContrast(image, 2, 1, 10);
    // At +10 black and white end at 1 and 254, not at 0 and 255.
    EXPECT_EQ(pixelAt(result, 2, 1, 0, 0), (Rgb{1, 1, 1}));
    EXPECT_EQ(pixelAt(result, 2, 1, 1, 0), (Rgb{254, 254, 254}));
}

TEST(ColourRoutines, FiveWideRowsChangeEveryPixelAndKeepPadding)
{
    // 5 pixels = 15 bytes + 1 padding byte per row.
    const BmpImage image = solidPicture(5, 3, {100, 100, 100}, 0x5A);
    // The 0x5A given to solidPicture is the value the padding byte must still hold afterwards.
    const BmpImage result = ApplyBrightness(image, 5, 3, 20);
    ASSERT_EQ(result.size(), image.size());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixelAt(result, 5, 3, x, y), (Rgb{120, 120, 120})) << x << "," << y;
        // The padding byte follows the last pixel's three bytes, at pixelOffset of x = 4 plus 3.
        EXPECT_EQ(result[pixelOffset(5, 3, 4, y) + 3], 0x5A) << "padding of row " << y;
    }
    // The first 54 bytes, the header, come through unchanged.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 54, result.begin()));
}

TEST(ColourRoutines, AmountOutsideTheSliderRangeIsRefused)
{
    const BmpImage image = solidPicture(2, 2, {1, 2, 3});
    // Amounts of 101, -101 and 1000 throw, and so do the channel offsets 57 and 0.
    EXPECT_THROW(ApplyBrightness(image, 2, 2, 101), std::invalid_argument);
    EXPECT_THROW(ApplyContrast(image, 2, 2, -101), std::invalid_argument);
    EXPECT_THROW(ApplySaturation(image, 2, 2, 1000), std::invalid_argument);
    EXPECT_THROW(ApplyChannelShift(image, 2, 2, 5, 57), std::invalid_argument);
    EXPECT_THROW(ApplyChannelShift(image, 2, 2, 5, 0), std::invalid_argument);
}

TEST(ColourRoutines, CanvasWithoutPixelsGivesAnUnchangedCopy)
{
    const BmpImage image = solidPicture(3, 3, {0, 128, 255});
    // A side of zero or below gives back an unchanged copy of the source, even at amounts that
    // would change every pixel.
    for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {-3, 3}, {-2, -2}}) {
        EXPECT_EQ(ApplyBrightness(image, w, h, 50), image);
        EXPECT_EQ(ApplyChannelShift(image, w, h, 0, kBlueChannelOffset), image);
        EXPECT_EQ(ApplyContrast(image, w, h, 50), image);
        EXPECT_EQ(ApplySaturation(image, w, h, -50), image);
    }
}

TEST(ColourRoutines, ShortSourceOnlyChangesThePixelsItHolds)
{
    // A canvas of 4 x 4 but bytes for one and a half rows: the whole pixels there are changed,
    // nothing is read or written beyond.
    const BmpImage full = solidPicture(4, 4, {0, 0, 0}); // rows of 12 bytes, no padding
    // 54 header bytes, one row of 12 bytes and 8 more make 74 bytes. The 20 pixel bytes hold six
    // whole pixels (18 bytes) and 2 bytes of a seventh.
    const BmpImage cut(full.begin(), full.begin() + 54 + 12 + 8);
    const BmpImage result = ApplyBrightness(cut, 4, 4, 10);
    ASSERT_EQ(result.size(), cut.size());
    for (std::size_t i = 54; i < 54 + 18; ++i)
        EXPECT_EQ(result[i], 10) << i;
    EXPECT_EQ(result[54 + 18], 0); // a pixel that is cut short stays
    EXPECT_EQ(result[54 + 19], 0);
    // An empty source, and a 20-byte source shorter than the header, both come back as they were.
    EXPECT_EQ(ApplyContrast(BmpImage{}, 4, 4, 10), BmpImage{});
    EXPECT_EQ(ApplySaturation(BmpImage(20, 7), 4, 4, 10), BmpImage(20, 7));
}

// Every routine equals the literal rule on random pictures of random sizes, padding included.
TEST(ColourRoutines, MatchTheLiteralRulesOnRandomPictures)
{
    // The seed is fixed, so every run tests the same pictures and amounts.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> size(1, 140);
    std::uniform_int_distribution<int> amount(-100, 100);
    for (int round = 0; round < 60; ++round) {
        // OR-ing with 1 makes both sides odd. An odd width gives a row of 3w bytes, which is not a
        // multiple of 4, so every row has padding.
        const int w = size(random) | 1;
        const int h = size(random) | 1;
        const BmpImage image = randomPicture(w, h, random);
        // The first four rounds use the two extreme amounts and the two smallest nonzero ones;
        // every later round uses a random amount.
        const int a = round < 4 ? std::array{-100, 100, 1, -1}[round] : amount(random);
        const std::string where = std::to_string(w) + "x" + std::to_string(h) + " amount " + std::to_string(a);
        ASSERT_EQ(ApplyBrightness(image, w, h, a), literal::brightness(image, w, h, a)) << where;
        for (int offset : {kBlueChannelOffset, kGreenChannelOffset, kRedChannelOffset})
            ASSERT_EQ(ApplyChannelShift(image, w, h, a, offset), literal::channelShift(image, w, h, a, offset))
                << where << " channel " << offset;
        ASSERT_EQ(ContrastMean(image, w, h), literal::contrastMean(image, w, h)) << where;
        ASSERT_EQ(ApplyContrast(image, w, h, a), literal::contrast(image, w, h, a)) << where;
        ASSERT_EQ(ApplySaturation(image, w, h, a), literal::saturation(image, w, h, a)) << where;
    }
}

// The vector code depends on the mean and the amount, so the contrast rule is checked for every
// amount on pictures whose means spread over the whole range.
TEST(ColourRoutines, ContrastMatchesTheLiteralRuleForEveryAmountAndManyMeans)
{
    std::mt19937 random(7);
    // The levels run 0, 15, ..., 255, eighteen in all, so the means spread from dark to light.
    for (int level = 0; level < 256; level += 15) {
        // A picture of all byte values, with a block of one level that pulls the mean toward it.
        const int w = 37, h = 23;
        BmpImage image = randomPicture(w, h, random);
        // Every row except the last three of y takes the level, which leaves 3 x 37 random pixels.
        for (int y = 0; y < h - 3; ++y)
            for (int x = 0; x < w; ++x)
                setPixel(image, w, h, x, y, {level, level, level});
        for (int a = -100; a <= 100; ++a)
            ASSERT_EQ(ApplyContrast(image, w, h, a), literal::contrast(image, w, h, a))
                << "level " << level << " amount " << a;
    }
}

// Saturation depends on the whole pixel: every amount over a grid of colours that holds every tie.
TEST(ColourRoutines, SaturationMatchesTheLiteralRuleOverAColourGrid)
{
    // Each pixel is one combination of three levels: x = r * 22 + g and y = b. The 484 x 22
    // picture therefore holds all 22^3 = 10648 combinations, equal channels among them.
    const int levels[] = {0, 1, 2, 3, 49, 50, 55, 99, 100, 101, 126, 127, 128, 129, 154, 200, 201, 227, 250, 253, 254, 255};
    const int count = int(std::size(levels));
    const int w = count * count, h = count;
    BmpImage image = makeBmpImage(std::uint32_t(w), std::uint32_t(h));
    for (int r = 0; r < count; ++r)
        for (int g = 0; g < count; ++g)
            for (int b = 0; b < count; ++b)
                setPixel(image, w, h, r * count + g, b, {levels[r], levels[g], levels[b]});
    // This loop includes amount 0, which the saturation check in the byte kernel test leaves out.
    for (int a = -100; a <= 100; ++a)
        ASSERT_EQ(ApplySaturation(image, w, h, a), literal::saturation(image, w, h, a)) << "amount " << a;
}

} // namespace
} // namespace vornakel::pixels::test
