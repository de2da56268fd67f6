/*
 * Tests Picture::loadChecked on byte buffers and checks the LoadedPicture it returns: its problem,
 * its picture and, for refused pictures, the width and height it reports. Pictures are encoded in
 * memory through Qt's image writers, built as bare BMP headers, or written to disk by ImageMagick
 * and read back. The cases cover a JPEG larger than Qt's default allocation limit, pictures past
 * kMaxPictureSide or the pixel limit, BMPs of several depths missing their last byte, and bytes
 * that are no picture at all.
 */
#include "platform/Picture.h"
#include "platform/core/BmpImage.h"
#include "platform/core/Files.h"
#include "platform/core/PictureLimits.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cstdlib>

using namespace vornakel;
using Problem = LoadedPicture::Problem;

namespace {

// Encodes the image into memory under the given Qt format name; a quality of -1 leaves the
// writer's default. An empty vector means the writer failed, which every caller asserts against
// before loading.
std::vector<std::uint8_t> encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return {};
    return {bytes.begin(), bytes.end()};
}

// fill(0) writes the raw pixel value 0 in every format, so for mono and indexed images it is entry
// 0 of the colour table, not a chosen colour.
QImage filled(int w, int h, QImage::Format format)
{
    QImage image(w, h, format);
    image.fill(0);
    return image;
}

// A BMP header of that size and depth with no pixels behind it.
std::vector<std::uint8_t> bmpHeaderOnly(std::int32_t w, std::int32_t h, std::uint16_t bits)
{
    // writeBmpHeader first builds a valid header for a 1 x 1 picture. The BMP width at offset 18,
    // height at 22 and bit count at 28 are then overwritten, so the header claims the requested
    // size while the buffer still ends after kBmpHeaderSize bytes.
    std::vector<std::uint8_t> bytes(kBmpHeaderSize, 0);
    writeBmpHeader(bytes.data(), 1, 1);
    writeLe32(bytes.data() + 18, std::uint32_t(w));
    writeLe32(bytes.data() + 22, std::uint32_t(h));
    writeLe16(bytes.data() + 28, bits);
    return bytes;
}

} // namespace

TEST(PictureLoad, PhotosBeyondTheDecodersDefaultLimitOpenAtFullSize)
{
    // 7000 x 5000 in 32-bit pixels is 140 MB, past Qt's default allocation limit of 128 MB.
    QImage photo(7000, 5000, QImage::Format_RGB32);
    photo.fill(QColor(30, 140, 220));
    // JPEG only: a large PNG is opened on the desktop in the integration tests.
    for (const char* format : {"JPG"}) {
        SCOPED_TRACE(format);
        // Quality 50 keeps the 35-million-pixel file small. Because the encoding is lossy, the
        // colour check below allows some error.
        const auto bytes = encoded(photo, format, 50);
        ASSERT_FALSE(bytes.empty());
        const LoadedPicture loaded = Picture::loadChecked(bytes);
        EXPECT_EQ(loaded.problem, Problem::None);
        ASSERT_EQ(loaded.picture.image().size(), QSize(7000, 5000));
        // The last pixel is checked so that a picture decoded only in part would show. Against the
        // fill colour (30, 140, 220), the summed absolute channel difference must stay at most 6.
        const QColor corner = loaded.picture.image().pixelColor(6999, 4999);
        EXPECT_LE(std::abs(corner.red() - 30) + std::abs(corner.green() - 140) + std::abs(corner.blue() - 220), 6);
    }
}

TEST(PictureLoad, PicturesBeyondTheLimitsAreRefusedAsTooLargeWithTheirSize)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int64_t width, height;
    };
    // A complete BMP one pixel wider than kMaxPictureSide but only two rows high, so the side
    // limit alone has to refuse it.
    BmpImage wide = makeBmpImage(kMaxPictureSide + 1, 2);
    // Header-only cases must be refused from the header without any pixel data. The expected width
    // and height are those the header claims: 20000 x 15000 is 300 million pixels, 1.2 GB at 32
    // bits.
    const std::vector<Case> cases{
        {"a whole 24-bit BMP one pixel wider than a window", wide, kMaxPictureSide + 1, 2},
        {"a 24-bit BMP header, too high", bmpHeaderOnly(3, 40000, 24), 3, 40000},
        {"a 32-bit BMP header, sides fit but too many pixels", bmpHeaderOnly(20000, 15000, 32), 20000, 15000},
        {"a PNG wider than a window", encoded(filled(40000, 1, QImage::Format_RGB32), "PNG"), 40000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        const LoadedPicture loaded = Picture::loadChecked(c.bytes);
        EXPECT_TRUE(loaded.picture.isNull());
        EXPECT_EQ(loaded.problem, Problem::TooLarge);
        EXPECT_EQ(loaded.width, c.width);
        EXPECT_EQ(loaded.height, c.height);
    }
    // The largest side that fits opens.
    const LoadedPicture edge = Picture::loadChecked(makeBmpImage(kMaxPictureSide, 1));
    EXPECT_EQ(edge.problem, Problem::None);
    EXPECT_EQ(edge.picture.width(), kMaxPictureSide);
}

// Uncompressed BMPs of every depth, as Qt and ImageMagick write them: whole they open, one byte
// short they are refused, so rows the decoder never wrote cannot show.
TEST(PictureLoad, BmpFilesCutShortAreRefusedWholeOnesOpen)
{
    // ImageMagick writes the masked BMP formats to a file in this folder, and they are read back
    // from there.
    testkit::TemporaryFolder folder("picture-load");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // A two-entry colour table with every pixel set to index 1, so the 8-bit BMP carries a real
    // palette.
    QImage paletted(13, 5, QImage::Format_Indexed8);
    paletted.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    paletted.fill(1);
    std::vector<Case> cases{
        {"1 bit, palette", encoded(filled(13, 5, QImage::Format_Mono), "BMP")},
        {"8 bits, palette", encoded(paletted, "BMP")},
        {"24 bits", encoded(filled(13, 5, QImage::Format_RGB32), "BMP")},
    };
    // Channel masks in a version 5 header.
    for (const auto& [name, options] : {std::pair{"16 bits, masks", "-define bmp:subtype=RGB565"},
                                        std::pair{"32 bits, alpha", "-alpha set -define bmp:format=bmp4"}}) {
        // Each pass overwrites the same file, and readWholeFile copies it into the case before the
        // next pass.
        const std::string path = (folder / "masks.bmp").string();
        // Needs ImageMagick's convert on PATH, and a non-zero exit stops the test. The source is a
        // half-transparent red canvas of 13 x 5, the size the checks below expect.
        ASSERT_EQ(std::system(("convert -size 13x5 xc:'rgba(200,20,20,0.5)' " + std::string(options) + " " + path)
                                  .c_str()),
                  0);
        cases.push_back({name, readWholeFile(path)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each file must be longer than the header, so cutting one byte removes pixel data and not
        // header.
        ASSERT_GT(c.bytes.size(), kBmpHeaderSize);
        const LoadedPicture whole = Picture::loadChecked(c.bytes);
        EXPECT_EQ(whole.problem, Problem::None);
        EXPECT_EQ(whole.picture.image().size(), QSize(13, 5));
        // Dropping only the final byte must already give CutShort, so the loader has to compare
        // against the full pixel size, not just find some rows present.
        const std::vector<std::uint8_t> cut(c.bytes.begin(), c.bytes.end() - 1);
        const LoadedPicture refused = Picture::loadChecked(cut);
        EXPECT_TRUE(refused.picture.isNull());
        EXPECT_EQ(refused.problem, Problem::CutShort);
    }
    // Bytes that are no picture at all.
    EXPECT_EQ(Picture::loadChecked(std::vector<std::uint8_t>{'B', 'M', 1, 2, 3}).problem, Problem::NotAPicture);
}
