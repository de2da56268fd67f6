// A PNG whose rows are deflated in bands side by side is one valid zlib stream that decodes to
// exactly the picture's pixels, whatever the split.
#include "TestPictures.h"

#include "platform/formats/PictureWriters.h"

#include <gtest/gtest.h>

using namespace vornakel;
using namespace vornakel::test;

TEST(PngBands, DecodePixelExactWithIndependentDecoders)
{
    struct Case {
        const char* name;
        BmpImage bmp;
        // Passed to writePng as given; the last case passes 0, which its name calls choosing bands
        // by size.
        unsigned bands;
    };
    // The cases cover a single pixel, fewer rows than bands, odd widths whose rows need padding, a
    // top-down source and a single band.
    const Case cases[] = {
        {"1x1 in 4", makeVariedPicture(1, 1), 4},
        {"1x3 in 4 (fewer rows than bands)", makeVariedPicture(1, 3), 4},
        {"7x2 in 4 (fewer rows than bands)", makeVariedPicture(7, 2), 4},
        {"101x37 in 4", makeVariedPicture(101, 37), 4},
        {"333x250 in 3, top-down", toTopDown(makeSmoothPicture(333, 250)), 3},
        {"1023x301 screenshot in 4", makeScreenshotPicture(1023, 301), 4},
        {"1023x301 screenshot in 1", makeScreenshotPicture(1023, 301), 1},
        {"1920x1080 screenshot, bands by size", makeScreenshotPicture(1920, 1080), 0},
    };
    TemporaryFolder folder;
    const auto target = folder.path() / "picture.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites temp.bmp and opens it again, so the source always matches c.bmp; the
        // descriptor is closed when the iteration ends.
        const OpenBmpFile bmp(folder.path() / "temp.bmp", c.bmp);
        ASSERT_TRUE(bmp.ok());
        std::FILE* out = std::fopen(target.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const ConversionResult result = writePng(bmp.source(), out, c.bands);
        // Checked before the result, so a write that fails only when the file is closed still
        // fails the case.
        ASSERT_EQ(std::fclose(out), 0);
        ASSERT_TRUE(result.ok) << result.error;
        // rgbOf gives the top row first whatever the BMP's row order, so the top-down case is
        // compared in picture order.
        expectDecodersReadBack(target, "png", "pngtopnm", rgbOf(c.bmp));
    }
}
