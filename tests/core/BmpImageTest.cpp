/*
 * Checks the 24-bit BMP helpers: row stride padding, header size fields, and the inputs that
 * parseBmp24 rejects.
 */
#include "platform/core/BmpImage.h"

#include <gtest/gtest.h>

using namespace vornakel;

TEST(BmpImage, StrideAndSizeCoverEveryPadding)
{
    struct Case { std::uint32_t width, height; std::size_t stride, size; };
    // Each pixel takes 3 bytes and rows are padded to a multiple of four: width 5 needs 15 bytes,
    // padded to 16, and one row gives 54 plus 16, which is 70.
    for (const Case c : {Case{1, 1, 4, 58}, Case{2, 3, 8, 78}, Case{3, 1, 12, 66}, Case{4, 2, 12, 78},
                         Case{5, 1, 16, 70}, Case{1920, 1080, 5760, 54 + 5760 * 1080}}) {
        EXPECT_EQ(bmpRowStride(c.width), c.stride) << c.width;
        const BmpImage image = makeBmpImage(c.width, c.height);
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(readLe32(image.data() + 2), c.size);
        EXPECT_EQ(readLe32(image.data() + 34), c.size - 54);
        EXPECT_EQ(bmpWidth16(image), c.width);
        EXPECT_EQ(bmpHeight16(image), c.height);
        auto view = parseBmp24(image);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->width, c.width);
        EXPECT_EQ(view->height, c.height);
    }
}

TEST(BmpImage, RejectsWhatIsNotA24BitBmp)
{
    BmpImage image = makeBmpImage(3, 3);
    // A 3 by 3 image needs 54 plus 36 bytes, so 60 bytes cut into the pixels.
    EXPECT_FALSE(parseBmp24(std::span(image).first(60)));          // truncated pixels
    BmpImage eightBit = image;
    // In the BMP header, offset 28 holds the bits per pixel.
    writeLe16(eightBit.data() + 28, 8);
    EXPECT_FALSE(parseBmp24(eightBit));
    BmpImage notBmp = image;
    notBmp[0] = 'X';
    EXPECT_FALSE(parseBmp24(notBmp));
    EXPECT_FALSE(parseBmp24({}));
}
