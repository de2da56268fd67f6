// A picture encoded as strips joined by restart markers decodes to exactly the pixels of the same
// picture encoded in one piece.
#include "TestPictures.h"

#include "platform/formats/PictureWriters.h"

#include <gtest/gtest.h>

using namespace vornakel;
using namespace vornakel::test;

namespace {

// writeJpeg with that many strips, from the open BMP file to target.
void encode(const OpenBmpFile& bmp, const std::filesystem::path& target, unsigned strips)
{
    // A failing ASSERT here returns from encode only. The caller carries on, and the pixel
    // comparison then fails.
    ASSERT_TRUE(bmp.ok());
    std::FILE* out = std::fopen(target.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Both files use quality 75, so only the strip count differs between them.
    const ConversionResult result = writeJpeg(bmp.source(), out, 75, strips);
    std::fclose(out);
    ASSERT_TRUE(result.ok) << result.error;
}

std::size_t restartMarkers(const std::vector<std::uint8_t>& jpeg)
{
    std::size_t count = 0;
    // This counts RST0 to RST7 markers (0xFF followed by 0xD0 to 0xD7). Inside entropy-coded data
    // a literal 0xFF is followed by 0x00, so these pairs occur only as markers. n strips are
    // joined by n - 1 markers.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        count += jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7;
    return count;
}

} // namespace

TEST(JpegStrips, DecodeToThePixelsOfTheWholePictureEncodedAtOnce)
{
    struct Case {
        const char* name;
        BmpImage bmp;
        unsigned strips;
        std::size_t expectedStrips;
    };
    // expectedStrips can be lower than strips: the last case asks for 5, but its 20 rows hold only
    // two rows of MCUs, so two strips are made.
    const Case cases[] = {
        {"1920x1080 screenshot in 4", makeScreenshotPicture(1920, 1080), 4, 4},
        {"100x33 in 3 (a short last band)", makeVariedPicture(100, 33), 3, 3},
        {"17x200 in 13 (more strips than threads)", makeVariedPicture(17, 200), 13, 13},
        {"40x70 top-down in 2", toTopDown(makeSmoothPicture(40, 70)), 2, 2},
        {"30x20 in 5: two rows of MCUs make two strips", makeVariedPicture(30, 20), 5, 2},
    };
    TemporaryFolder folder;
    const auto bmpPath = folder.path() / "temp.bmp";
    const auto whole = folder.path() / "whole.jpg";
    const auto joined = folder.path() / "joined.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenBmpFile bmp(bmpPath, c.bmp);
        encode(bmp, whole, 1);
        encode(bmp, joined, c.strips);
        EXPECT_EQ(restartMarkers(readWholeFile(whole.string())), 0u);
        EXPECT_EQ(restartMarkers(readWholeFile(joined.string())), c.expectedStrips - 1);
        // Two independent decoders are used. The joined file is compared with the one-piece file
        // and not with the source, since JPEG is lossy and only the two encodings must agree.
        for (const std::string decoder : {"/usr/bin/convert jpeg:{} -depth 8 ppm:-", "jpegtopnm {}"}) {
            const auto command = [&](const std::filesystem::path& file) {
                std::string line = decoder;
                // This replaces the first {} with the quoted path.
                return line.replace(line.find("{}"), 2, quoted(file));
            };
            const RgbPicture expected = decodeWith(command(whole));
            const RgbPicture actual = decodeWith(command(joined));
            // Dimensions are checked against the source, and pixels against the one-piece
            // encoding.
            EXPECT_EQ(actual.width, rgbOf(c.bmp).width) << decoder;
            EXPECT_EQ(actual.height, rgbOf(c.bmp).height) << decoder;
            EXPECT_TRUE(actual.rgb == expected.rgb) << decoder;
        }
    }
}
