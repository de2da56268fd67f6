// TIFF takes the horizontal predictor for the pictures it makes smaller and not for the others,
// and either way the file decodes to exactly the picture's pixels with independent decoders.
#include "TestPictures.h"

#include "platform/formats/PictureConverter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tiffio.h>

using namespace vornakel;
using namespace vornakel::test;

namespace {

// The file's Predictor field (1 when it has none).
int predictorOf(const std::filesystem::path& file)
{
    TIFF* tiff = TIFFOpen(file.c_str(), "r");
    if (!tiff)
        return -1;
    std::uint16_t predictor = PREDICTOR_NONE;
    TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
    TIFFClose(tiff);
    return predictor;
}

// Every pixel one of four colours, at random: a pixel less its neighbour takes up to sixteen
// values where the pixels themselves take four, so the predictor only adds to the file.
BmpImage makeFourColourNoise(std::uint32_t width, std::uint32_t height)
{
    const std::uint8_t colours[4][3] = {{20, 30, 200}, {240, 240, 240}, {0, 0, 0}, {90, 160, 40}};
    BmpImage image = makeBmpImage(width, height);
    const std::size_t stride = bmpRowStride(width);
    std::uint32_t state = 12345;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            std::copy_n(colours[state >> 30], 3, image.data() + kBmpHeaderSize + stride * y + 3 * x);
        }
    return image;
}

} // namespace

TEST(TiffPredictor, TakenWhereItPaysAndReadBackExact)
{
    struct Case {
        const char* name;
        BmpImage bmp;
        int predictor;
    };
    const Case cases[] = {
        {"smooth gradients, odd size", makeSmoothPicture(333, 517), PREDICTOR_HORIZONTAL},
        {"smooth gradients, top-down, one strip", toTopDown(makeSmoothPicture(101, 7)), PREDICTOR_HORIZONTAL},
        {"noise of four colours, odd size", makeFourColourNoise(333, 517), PREDICTOR_NONE},
    };
    TemporaryFolder folder;
    const auto bmpPath = folder.path() / "temp.bmp";
    const auto target = folder.path() / "picture.tiff";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(bmpPath, c.bmp);
        const ConversionResult result = convertBmpFile(bmpPath, target, PictureFormat::Tiff);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(predictorOf(target), c.predictor);
        expectDecodersReadBack(target, "tiff", "tifftopnm", rgbOf(c.bmp));
    }
}
