/*
 * Checks the byte kernels against the literal rules. Shift and contrast are checked on every byte
 * value at every amount, and contrast at every mean too. Channel sums are checked over a row long
 * enough to wrap 16-bit lanes, and saturation over every colour at a few amounts. The shift and
 * contrast kernels take a table built beforehand for the same amount (and mean); the saturation
 * kernel takes only its tables.
 */
#include <gtest/gtest.h>

#include <random>

#include "LiteralRules.h"
#include "picture/pixels/ByteKernels.h"
#include "picture/pixels/SaturationKernel.h"

namespace vornakel::pixels::test {
namespace {

using namespace vornakel::pixels::detail;

// A row of 256 pixels whose bytes run through every value at every position of a vector.
std::vector<std::uint8_t> everyByteRow()
{
    // 7 shares no factor with 256, so i * 7 % 256 takes all 256 values within each run of 256
    // bytes. Because 256 leaves 1 over a multiple of 3, the three copies of a value fall at i % 3
    // = 0, 1 and 2, so every byte appears once in each channel.
    std::vector<std::uint8_t> row(768);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = std::uint8_t(i * 7 % 256);
    return row;
}

TEST(ByteKernels, ShiftEqualsTheRuleForEveryAmountAndByte)
{
    const std::vector<std::uint8_t> source = everyByteRow();
    for (int a = -100; a <= 100; ++a) {
        // The same table for an amount serves both the all-bytes kernel and the single-channel
        // kernel.
        const ByteTable table = shiftTable(a);
        std::vector<std::uint8_t> all = source;
        shiftAllBytes(all.data(), all.size(), a, table);
        for (int channel = 0; channel < 3; ++channel) {
            std::vector<std::uint8_t> one = source;
            shiftChannelBytes(one.data(), one.size(), channel, a, table);
            for (std::size_t i = 0; i < source.size(); ++i) {
                const int expected = literal::clamp(literal::trunc(double(source[i]) + a));
                ASSERT_EQ(all[i], expected) << "amount " << a << " byte " << int(source[i]);
                // The channel kernel changes only bytes whose i % 3 equals the channel, and leaves
                // the others as they were.
                ASSERT_EQ(one[i], i % 3 == std::size_t(channel) ? expected : source[i])
                    << "amount " << a << " channel " << channel << " at " << i;
            }
        }
    }
}

TEST(ByteKernels, ContrastEqualsTheRuleForEveryAmountMeanAndByte)
{
    const std::vector<std::uint8_t> source = everyByteRow();
    for (int a = -100; a <= 100; ++a) {
        for (int m = 0; m < 256; ++m) {
            std::vector<std::uint8_t> row = source;
            contrastBytes(row.data(), row.size(), a, m, contrastTable(a, m));
            // Amount 0 must leave every byte as it was, whatever contrastValue would give.
            for (std::size_t i = 0; i < row.size(); ++i)
                ASSERT_EQ(row[i], a == 0 ? source[i] : literal::contrastValue(source[i], m, a))
                    << "amount " << a << " mean " << m << " byte " << int(source[i]);
        }
    }
}

TEST(ByteKernels, ChannelSumsCountEachChannelOnce)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    // Long enough to empty the 16-bit lanes more than once, with a tail past the vector groups.
    std::vector<std::uint8_t> row(3 * 6000 + 3 * 7);
    std::uint64_t expected[3] = {0, 0, 0};
    for (std::size_t i = 0; i < row.size(); ++i) {
        // The first 5000 pixels are all 255, so each channel's sum reaches 5000 x 255 = 1,275,000,
        // far past 65535, before the random bytes start.
        row[i] = std::uint8_t(i < 3 * 5000 ? 255 : byte(random));
        expected[i % 3] += row[i];
    }
    // The 5 already in sums[0] checks that the kernel adds to the sums rather than overwriting
    // them.
    std::uint64_t sums[3] = {5, 0, 0};
    addChannelSums(row.data(), row.size(), sums);
    EXPECT_EQ(sums[0], expected[0] + 5);
    EXPECT_EQ(sums[1], expected[1]);
    EXPECT_EQ(sums[2], expected[2]);
}

// Every colour at a few amounts, the extremes included.
TEST(ByteKernels, SaturationEqualsTheRuleForEveryColour)
{
    std::vector<std::uint8_t> plane(3 * 256 * 256);
    for (int a : {-100, -37, -1, 1, 50, 100}) {
        const SaturationTables tables = saturationTables(a);
        for (int red = 0; red < 256; ++red) {
            for (std::size_t i = 0; i < 256 * 256; ++i) {
                // Each pass fixes red and runs through all 65536 pairs of green and blue, so every
                // amount covers all 256^3 colours.
                plane[3 * i] = std::uint8_t(i % 256);     // blue
                plane[3 * i + 1] = std::uint8_t(i / 256); // green
                plane[3 * i + 2] = std::uint8_t(red);
            }
            saturateBytes(plane.data(), plane.size(), tables);
            for (std::size_t i = 0; i < 256 * 256; ++i) {
                int r = red, g = int(i / 256), b = int(i % 256);
                // saturatePixel changes r, g and b in place. The kernel's bytes are read back in
                // red, green, blue order so the two can be compared.
                literal::saturatePixel(r, g, b, a);
                ASSERT_EQ((std::array<int, 3>{plane[3 * i + 2], plane[3 * i + 1], plane[3 * i]}),
                          (std::array<int, 3>{r, g, b}))
                    << "amount " << a << " colour " << red << "," << i / 256 << "," << i % 256;
            }
        }
    }
}

} // namespace
} // namespace vornakel::pixels::test
