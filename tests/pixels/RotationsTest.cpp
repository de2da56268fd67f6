#include <gtest/gtest.h>

#include <random>

#include "LiteralRules.h"
#include "PictureFixtures.h"
#include "VectorPaths.h"
#include "picture/pixels/Rotations.h"

namespace vornakel::pixels::test {
namespace {

BmpImage randomBlock(int w, int h, std::uint32_t seed)
{
    std::mt19937 random(seed);
    return randomPicture(w, h, random);
}

// Pixel bytes only: rows at the standard stride, padding left out.
std::vector<std::uint8_t> pixelBytes(const BmpImage& image, int w, int h)
{
    std::vector<std::uint8_t> bytes;
    for (int row = 0; row < h; ++row) {
        const auto begin = image.begin() + std::ptrdiff_t(54 + bmpRowStride(std::size_t(w)) * std::size_t(row));
        bytes.insert(bytes.end(), begin, begin + 3 * w);
    }
    return bytes;
}

TEST(Rotations, QuarterTurnsTurnTheRightWay)
{
    // On screen:  A B C       left turn:  C F     right turn:  D A
    //             D E F                   B E                  E B
    //                                     A D                  F C
    const Rgb a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{10, 11, 12}, e{13, 14, 15}, f{16, 17, 18};
    BmpImage image = makeBmpImage(3, 2);
    const Rgb top[] = {a, b, c}, bottom[] = {d, e, f};
    for (int x = 0; x < 3; ++x) {
        setPixel(image, 3, 2, x, 0, top[x]);
        setPixel(image, 3, 2, x, 1, bottom[x]);
    }
    const BmpImage left = RotatePictureLeft(image, 3, 2);
    const BmpImage right = RotatePictureRight(image, 3, 2);
    const Rgb leftRows[3][2] = {{c, f}, {b, e}, {a, d}};
    const Rgb rightRows[3][2] = {{d, a}, {e, b}, {f, c}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(pixelAt(left, 2, 3, x, y), leftRows[y][x]) << x << "," << y;
            EXPECT_EQ(pixelAt(right, 2, 3, x, y), rightRows[y][x]) << x << "," << y;
        }
    }
    const BmpImage half = RotatePicture180(image, 3, 2);
    EXPECT_EQ(pixelAt(half, 3, 2, 0, 0), f);
    EXPECT_EQ(pixelAt(half, 3, 2, 2, 1), a);
}

struct SizeCase {
    int w, h;
    std::uint32_t stride, dataSize, fileSize;
};

TEST(Rotations, QuarterTurnSizesAndHeader)
{
    const SizeCase cases[] = {
        {6, 1, 4, 24, 78},     // P = 1
        {6, 2, 8, 48, 102},    // P = 2
        {6, 3, 12, 72, 126},   // P = 3
        {6, 4, 12, 72, 126},   // P = 0
        {5, 3, 12, 60, 114},
        {7, 4, 12, 84, 138},
        {1, 1, 4, 4, 58},
        {9, 9, 28, 252, 306},  // square: same size
    };
    for (const SizeCase& c : cases) {
        const BmpImage image = randomBlock(c.w, c.h, std::uint32_t(c.w * 31 + c.h));
        for (const BmpImage& turned : {RotatePictureLeft(image, c.w, c.h), RotatePictureRight(image, c.w, c.h)}) {
            ASSERT_EQ(turned.size(), c.fileSize) << c.w << "x" << c.h;
            EXPECT_EQ(readLe32(turned.data() + 2), c.fileSize);
            EXPECT_EQ(readLe32(turned.data() + 34), c.dataSize);
            EXPECT_EQ(readLe32(turned.data() + 18), std::uint32_t(c.h));
            EXPECT_EQ(readLe32(turned.data() + 22), std::uint32_t(c.w));
            EXPECT_EQ(c.dataSize / std::uint32_t(c.w), c.stride);
            for (std::uint32_t row = 0; row < std::uint32_t(c.w); ++row)
                for (std::uint32_t i = 3 * std::uint32_t(c.h); i < c.stride; ++i)
                    EXPECT_EQ(turned[54 + row * c.stride + i], 0) << "padding of row " << row;
        }
    }
}

TEST(Rotations, TurnsThatAddUpToNothingRestoreThePicture)
{
    for (auto [w, h] : {std::pair{1, 1}, {2, 7}, {5, 3}, {33, 65}, {70, 1}}) {
        const BmpImage image = randomBlock(w, h, std::uint32_t(w + 100 * h));
        const auto original = pixelBytes(image, w, h);
        EXPECT_EQ(pixelBytes(RotatePictureRight(RotatePictureLeft(image, w, h), h, w), w, h), original);
        BmpImage left = image, right = image;
        for (int turn = 0; turn < 4; ++turn) {
            const bool odd = turn % 2 == 1;
            left = RotatePictureLeft(left, odd ? h : w, odd ? w : h);
            right = RotatePictureRight(right, odd ? h : w, odd ? w : h);
        }
        EXPECT_EQ(pixelBytes(left, w, h), original) << w << "x" << h;
        EXPECT_EQ(pixelBytes(right, w, h), original) << w << "x" << h;
        EXPECT_EQ(pixelBytes(RotatePicture180(RotatePicture180(image, w, h), w, h), w, h), original);
    }
}

// The turns equal the literal rule on random pictures of odd sizes, padded source rows included.
TEST(Rotations, MatchTheLiteralRuleOnRandomPictures)
{
    onEveryVectorPath([] {
        std::mt19937 random(99);
        std::uniform_int_distribution<int> size(1, 300);
        for (int round = 0; round < 40; ++round) {
            // Odd sizes and sizes that fill whole 8 x 8 blocks.
            const int w = round % 4 == 0 ? (size(random) & ~7) | 8 : size(random) | 1;
            const int h = round % 4 == 0 ? (size(random) & ~7) | 8 : size(random) | 1;
            const BmpImage image = randomPicture(w, h, random);
            const std::string where = std::to_string(w) + "x" + std::to_string(h);
            ASSERT_EQ(RotatePictureLeft(image, w, h), literal::quarterTurn(image, w, h, true)) << where;
            ASSERT_EQ(RotatePictureRight(image, w, h), literal::quarterTurn(image, w, h, false)) << where;
            ASSERT_EQ(RotatePicture180(image, w, h), literal::halfTurn(image, w, h)) << where;
        }
    });
}

// Every width up to a few vector steps, so that each path's steps and the pixels left after them
// meet at every possible place in a row.
TEST(Rotations, HalfTurnEqualsTheLiteralRuleAtEveryWidthAroundTheVectorSteps)
{
    onEveryVectorPath([] {
        std::mt19937 random(7);
        for (int w = 1; w <= 70; ++w) {
            const BmpImage image = randomPicture(w, 3, random);
            ASSERT_EQ(RotatePicture180(image, w, 3), literal::halfTurn(image, w, 3)) << "width " << w;
        }
    });
}

TEST(Rotations, RowsAreAddressedThroughTheImageSizeField)
{
    // A 3 x 2 picture stored with 16-byte rows: the size field says so, and the turn follows it.
    const int w = 3, h = 2;
    BmpImage image(54 + 32, 0xEE);
    writeBmpHeader(image.data(), w, h);
    writeLe32(image.data() + 34, 32);
    for (int i = 0; i < 9; ++i) {
        image[54 + std::size_t(i)] = std::uint8_t(i);
        image[54 + 16 + std::size_t(i)] = std::uint8_t(100 + i);
    }
    EXPECT_EQ(RotatePictureLeft(image, w, h), literal::quarterTurn(image, w, h, true));
    EXPECT_EQ(RotatePicture180(image, w, h), literal::halfTurn(image, w, h));
}

TEST(Rotations, UnusableSizesAndShortSourcesDoNotFail)
{
    const BmpImage image = randomBlock(4, 3, 5);
    // No pixels: a quarter turn gives an empty picture of the swapped size, a half turn a copy.
    EXPECT_EQ(RotatePictureLeft(image, 0, 3), makeBmpImage(3, 0));
    EXPECT_EQ(RotatePictureRight(image, 4, -1), makeBmpImage(0, 4));
    EXPECT_EQ(RotatePicture180(image, 0, 0), image);

    // An image-size field of 0 (allowed in BMP files) falls back to the standard stride.
    BmpImage zeroField = image;
    writeLe32(zeroField.data() + 34, 0);
    EXPECT_EQ(pixelBytes(RotatePictureLeft(zeroField, 4, 3), 3, 4), pixelBytes(RotatePictureLeft(image, 4, 3), 3, 4));
    EXPECT_EQ(RotatePicture180(zeroField, 4, 3).size(), image.size());

    // Bytes missing at the end read as black; nothing past the source is read.
    const BmpImage cut(image.begin(), image.begin() + 54 + 16 + 3);
    const BmpImage turned = RotatePictureRight(cut, 4, 3);
    ASSERT_EQ(turned.size(), bmpFileSize(3, 4));
    EXPECT_EQ(pixelAt(turned, 3, 4, 0, 0), pixelAt(image, 4, 3, 0, 2)); // bottom-left source pixel kept
    EXPECT_EQ(pixelAt(turned, 3, 4, 2, 0), (Rgb{0, 0, 0}));             // top-left source pixel missing
    EXPECT_EQ(RotatePicture180(BmpImage{}, 2, 2), makeBmpImage(2, 2));
}

} // namespace
} // namespace vornakel::pixels::test
