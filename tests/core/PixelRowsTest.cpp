/*
 * Checks the pixel-row helpers that turn four-byte BGRX pixels into three-byte BGR rows and 24-bit
 * BMP images. Seeded random rows are packed by both the SSSE3 packer and the portable one and must
 * agree, and bmpFromBgrx output is read back through parseBmp24 to check each pixel and that row
 * padding is zero. copyBgrxOpaque must keep the colour bytes, set the fourth to 0xFF and leave
 * bytes past each row's width alone.
 */
#include "platform/core/PixelRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace vornakel;

namespace {

// A fixed seed makes a failing width reproducible; each byte keeps the low eight bits of the
// generator's output.
std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes)
        byte = std::uint8_t(random());
    return bytes;
}

} // namespace

TEST(PixelRows, Ssse3PackerMatchesThePortableOneOnEveryWidth)
{
    const BgrxRowPacker ssse3 = ssse3BgrxRowPacker();
    // An empty packer means the processor lacks SSSE3, so the test is skipped rather than failed.
    if (!ssse3)
        GTEST_SKIP() << "no SSSE3 on this processor";
    // Stepping through every width from 1 to 70 exercises each count of leftover pixels a wide
    // packing loop can end with.
    for (std::uint32_t width = 1; width <= 70; ++width) {
        const auto source = randomBytes(std::size_t(width) * 4, width);
        // A guard byte past the row's end shows writes beyond width * 3.
        std::vector<std::uint8_t> expected(width * 3 + 1, 0x5A), actual(width * 3 + 1, 0x5A);
        packBgrxRowPortable(source.data(), expected.data(), width);
        ssse3(source.data(), actual.data(), width);
        ASSERT_EQ(actual, expected) << "width " << width;
        // Each packed pixel must be the first three of its four source bytes, the fourth dropped.
        for (std::uint32_t x = 0; x < width; ++x)
            ASSERT_EQ(0, std::memcmp(&expected[x * 3], &source[x * 4], 3)) << "width " << width << " x " << x;
    }
}

TEST(PixelRows, BmpFromBgrxOverwritesReusedStorageAndZeroesThePadding)
{
    for (std::uint32_t width : {1u, 2u, 3u, 4u, 17u, 33u}) {
        const std::uint32_t height = 3;
        // Worked: width 3 gives 20-byte source rows, 12 bytes of pixels and 8 unused.
        const std::size_t sourceStride = width * 4 + 8; // rows not packed tightly
        const auto source = randomBytes(sourceStride * height, width);
        BmpImage fresh;
        bmpFromBgrx(source.data(), sourceStride, width, height, fresh);
        // Storage of the right size full of stale bytes, as left by an earlier snapshot.
        BmpImage reused(bmpFileSize(width, height), 0xEE);
        bmpFromBgrx(source.data(), sourceStride, width, height, reused);
        EXPECT_EQ(reused, fresh) << "width " << width;
        const auto view = parseBmp24(fresh);
        ASSERT_TRUE(view) << "width " << width;
        for (std::uint32_t y = 0; y < height; ++y) {
            // y counts from the top, as in the source, whatever order the BMP stores its rows in.
            const std::uint8_t* row = view->rowFromTop(y);
            for (std::uint32_t x = 0; x < width; ++x)
                ASSERT_EQ(0, std::memcmp(row + x * 3, &source[y * sourceStride + x * 4], 3));
            // Worked: width 1 packs 3 bytes into a 4-byte stride, since BMP rows are padded to a
            // multiple of four, so one padding byte per row must be zero.
            for (std::size_t pad = width * 3; pad < view->stride; ++pad)
                EXPECT_EQ(row[pad], 0) << "width " << width << " row " << y;
        }
        // A larger picture's storage shrinks to the new size.
        BmpImage larger(bmpFileSize(width + 5, height + 2), 0xEE);
        bmpFromBgrx(source.data(), sourceStride, width, height, larger);
        EXPECT_EQ(larger, fresh);
    }
}

TEST(PixelRows, CopyBgrxOpaqueSetsTheFourthByteAndKeepsTheColours)
{
    const std::uint32_t width = 5, height = 3;
    const std::size_t sourceStride = 24, targetStride = 28;
    const auto source = randomBytes(sourceStride * height, 9);
    // The 0x11 fill marks untouched bytes; a 28-byte target stride leaves 8 bytes after each
    // 20-byte row.
    std::vector<std::uint8_t> target(targetStride * height, 0x11);
    copyBgrxOpaque(source.data(), sourceStride, target.data(), targetStride, width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* in = &source[y * sourceStride + x * 4];
            const std::uint8_t* out = &target[y * targetStride + x * 4];
            EXPECT_EQ(0, std::memcmp(in, out, 3));
            EXPECT_EQ(out[3], 0xFF);
        }
        // Bytes between rows stay untouched.
        for (std::size_t b = width * 4; b < targetStride; ++b)
            EXPECT_EQ(target[y * targetStride + b], 0x11);
    }
}
