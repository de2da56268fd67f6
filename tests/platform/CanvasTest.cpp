/*
 * Tests the Canvas widget and Picture loading by reading the canvas back as BMP bytes through
 * picture() and comparing pixels or whole files. The cases cover exact round trips, mirroring and
 * inversion through drawPicture's extra arguments, stretched draws, copyCanvasRect with given or
 * omitted sizes, outlines, and resizing through moveControl, including on a hidden widget. A
 * background picture lies under the drawing layer, and clear, resizing and transparent drawn
 * pixels are expected to reveal it. Areas that nothing has drawn read as white 0xFFFFFF.
 */
#include "platform/Canvas.h"
#include "platform/core/PixelRows.h"
#include "tests/support/PatternPicture.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <random>

using namespace vornakel;
using vornakel::testkit::patternPicture;

namespace {

// Pixel (x, y) counted from the top as 0xRRGGBB.
std::uint32_t pixelAt(const BmpImage& bmp, int x, int y)
{
    auto view = parseBmp24(bmp);
    // rowFromTop counts rows from the top, so y matches screen order despite bottom-up storage.
    const std::uint8_t* p = view->rowFromTop(std::uint32_t(y)) + x * 3;
    // Bytes are stored blue, green, red; red is packed into the high byte.
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

} // namespace

TEST(Canvas, PictureRoundTripsForEveryRowPadding)
{
    // Row lengths of 3, 6, 9, 12, 15, 21 and 99 bytes need 1, 2, 3, 0, 1, 3 and 1 bytes of
    // padding, so every padding size is covered.
    for (std::uint32_t width : {1u, 2u, 3u, 4u, 5u, 7u, 33u}) {
        Canvas canvas;
        canvas.resize(int(width), 5);
        const BmpImage source = patternPicture(width, 5, width);
        canvas.drawPicture(Picture::load(source), 0, 0);
        // Compares whole files, header and padding included.
        EXPECT_EQ(canvas.picture(), source) << "width " << width;
    }
}

TEST(Canvas, NegativeSizesMirrorOverTheSameAreaAndModeTwoInverts)
{
    const BmpImage source = patternPicture(6, 4);
    const Picture picture = Picture::load(source);

    Canvas mirrored;
    mirrored.resize(6, 4);
    // x = 6 with width -6 covers columns 0..5 mirrored, so column x shows source column 5 - x.
    mirrored.drawPicture(picture, 6, 0, -6);
    const BmpImage leftRight = mirrored.picture();

    Canvas flipped;
    flipped.resize(6, 4);
    flipped.drawPicture(picture, 0, 4, {}, -4);
    const BmpImage topBottom = flipped.picture();

    Canvas negative;
    negative.resize(6, 4);
    negative.drawPicture(picture, 0, 0, {}, {}, 2);
    const BmpImage inverted = negative.picture();

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(pixelAt(leftRight, x, y), pixelAt(source, 5 - x, y));
            EXPECT_EQ(pixelAt(topBottom, x, y), pixelAt(source, x, 3 - y));
            // Each channel becomes 255 minus itself, which for packed values equals 0xFFFFFF minus
            // the whole value; 0x102030 gives 0xEFDFCF.
            EXPECT_EQ(pixelAt(inverted, x, y), 0xFFFFFFu - pixelAt(source, x, y));
        }

    // Two mirrored draws add up to the original.
    mirrored.drawPicture(Picture::load(leftRight), 6, 0, -6);
    EXPECT_EQ(mirrored.picture(), source);
}

TEST(Canvas, StretchedDrawCoversTheGivenSizeAndLeavesTheRest)
{
    Canvas canvas;
    canvas.resize(10, 10);
    BmpImage red = makeBmpImage(1, 1);
    // Byte 56 is the red byte of the only pixel (54 + 2), so the pixel is pure red.
    red[56] = 0xFF;
    // Stretches 1x1 to 4x5 at (2, 3), covering columns 2..5 and rows 3..7.
    canvas.drawPicture(Picture::load(red), 2, 3, 4, 5);
    const BmpImage result = canvas.picture();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_EQ(pixelAt(result, x, y), inside ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
        }
}

TEST(Canvas, ClearKeepsTheBackgroundAndCopyTakesARectangle)
{
    const BmpImage background = patternPicture(8, 6, 7);
    Canvas source;
    source.resize(8, 6);
    source.setBackgroundPicture(background);
    EXPECT_EQ(source.picture(), background);
    source.drawRectangle(1, 1, 6, 4);
    EXPECT_NE(source.picture(), background);
    source.clear();
    // clear drops the outline and brings back the background exactly.
    EXPECT_EQ(source.picture(), background);

    Canvas target;
    target.resize(3, 2);
    // Copies the 3x2 block at (4, 3) in the source to the target's origin.
    copyCanvasRect(source, 4, 3, 3, 2, target);
    const BmpImage copied = target.picture();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixelAt(copied, x, y), pixelAt(background, 4 + x, 3 + y));

    // Omitted sizes take the rest of the source.
    Canvas rest;
    rest.resize(8, 6);
    // Omitted sizes from (5, 2) give a 3x4 block, so target (2, 3) is background (7, 5), while
    // column 3 lies outside the block and stays white.
    copyCanvasRect(source, 5, 2, {}, {}, rest);
    EXPECT_EQ(pixelAt(rest.picture(), 2, 3), pixelAt(background, 7, 5));
    EXPECT_EQ(pixelAt(rest.picture(), 3, 0), 0xFFFFFFu);
}

TEST(Canvas, RectangleOutlineLeavesTheInsideUnfilled)
{
    Canvas canvas;
    canvas.resize(20, 20);
    const BmpImage background = patternPicture(20, 20, 3);
    canvas.setBackgroundPicture(background);
    // Corners are given bottom-right first; the outline changes (3, 4) and (15, 12) but no pixel
    // strictly inside.
    canvas.drawRectangle(15, 12, 3, 4); // corners in any order
    const BmpImage result = canvas.picture();
    EXPECT_NE(pixelAt(result, 3, 4), pixelAt(background, 3, 4));
    EXPECT_NE(pixelAt(result, 15, 12), pixelAt(background, 15, 12));
    for (int y = 5; y < 12; ++y)
        for (int x = 4; x < 15; ++x)
            ASSERT_EQ(pixelAt(result, x, y), pixelAt(background, x, y));
}

TEST(Canvas, ResizeKeepsDrawingsAndReportsTheNewSize)
{
    Canvas canvas;
    canvas.resize(4, 4);
    const BmpImage source = patternPicture(4, 4);
    canvas.drawPicture(Picture::load(source), 0, 0);
    // Empty position arguments leave the position alone and only resize; the old 4x4 drawing stays
    // and new columns are white.
    moveControl(canvas, {}, {}, 6, 3);
    const BmpImage grown = canvas.picture();
    EXPECT_EQ(bmpWidth16(grown), 6);
    EXPECT_EQ(bmpHeight16(grown), 3);
    EXPECT_EQ(pixelAt(grown, 3, 2), pixelAt(source, 3, 2));
    EXPECT_EQ(pixelAt(grown, 5, 0), 0xFFFFFFu);
    // A negative width becomes 0, so picture() returns a header and no pixels.
    moveControl(canvas, {}, {}, -5, 0); // never negative
    EXPECT_EQ(canvas.width(), 0);
    EXPECT_EQ(canvas.picture().size(), kBmpHeaderSize);
}

TEST(Picture, LoadsBmpJpegAndGifBytesAndRejectsOthers)
{
    EXPECT_TRUE(Picture::load({}).isNull());
    const std::vector<std::uint8_t> junk{1, 2, 3, 4, 5};
    EXPECT_TRUE(Picture::load(junk).isNull());
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    // Qt writes no GIF: a classic 1x1 GIF89a.
    const std::vector<std::uint8_t> gif{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF,
                                        0, 0, 0, 0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2,
                                        2, 0x44, 1, 0, 0x3B};
    const Picture gifPicture = Picture::load(gif);
    EXPECT_EQ(gifPicture.width(), 1);
    EXPECT_EQ(gifPicture.height(), 1);
    // JPEG is lossy, so only the decoded sizes are checked.
    for (const char* format : {"JPG", "BMP", "PNG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format)) << format;
        const Picture picture = Picture::load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                        std::size_t(bytes.size())));
        ASSERT_FALSE(picture.isNull()) << format;
        EXPECT_EQ(picture.width(), 5);
        EXPECT_EQ(picture.height(), 3);
    }
}

TEST(Canvas, AHiddenCanvasDrawsAtItsNewSizeAtOnce)
{
    // Qt delivers resize events to hidden widgets only when they are shown.
    QWidget hiddenParent;
    auto* canvas = new Canvas(&hiddenParent);
    canvas->resize(2, 2);
    hiddenParent.show();
    hiddenParent.hide();
    // The draw right after the move must cover the full 30x20, so the new size has to take effect
    // without waiting for a resize event.
    moveControl(*canvas, 0, 0, 30, 20);
    const BmpImage source = patternPicture(30, 20);
    canvas->drawPicture(Picture::load(source), 0, 0);
    EXPECT_EQ(canvas->picture(), source);
}

TEST(Canvas, AWholeCanvasCopyStaysExactThroughDrawingResizingAndClearing)
{
    const BmpImage copied = patternPicture(8, 6, 11);
    Canvas source;
    source.resize(8, 6);
    source.setBackgroundPicture(copied);
    const BmpImage underneath = patternPicture(10, 7, 12);
    Canvas target;
    target.resize(8, 6);
    target.setBackgroundPicture(underneath);

    copyCanvasRect(source, 0, 0, {}, {}, target);
    EXPECT_EQ(target.picture(), copied);
    // The composed on-screen image must convert back to the same bytes as picture().
    EXPECT_EQ(bmpFromImage(target.composedImage()), copied);

    // A picture with transparent pixels drawn over the copy lets the background through there.
    QImage holed(2, 1, QImage::Format_ARGB32_Premultiplied);
    holed.setPixel(0, 0, qRgba(0, 0, 0, 0));
    holed.setPixel(1, 0, qRgb(1, 2, 3));
    target.drawPicture(Picture(holed), 3, 2);
    // The transparent pixel shows the background picture, not the copied pixel.
    EXPECT_EQ(pixelAt(target.picture(), 3, 2), pixelAt(underneath, 3, 2));
    EXPECT_EQ(pixelAt(target.picture(), 4, 2), 0x010203u);
    // A pixel outside the drawn 2x1 picture keeps the copy.
    EXPECT_EQ(pixelAt(target.picture(), 5, 2), pixelAt(copied, 5, 2));

    // Grown, the new parts show the background; cut down, what is left of the copy stays.
    copyCanvasRect(source, 0, 0, {}, {}, target);
    moveControl(target, {}, {}, 10, 7);
    target.drawRectangle(0, 0, 1, 1); // the drawing layer takes the new size now
    const BmpImage grown = target.picture();
    // The background picture is 10x7, so the grown area shows its pixels.
    EXPECT_EQ(pixelAt(grown, 9, 6), pixelAt(underneath, 9, 6));
    EXPECT_EQ(pixelAt(grown, 7, 5), pixelAt(copied, 7, 5));
    EXPECT_EQ(bmpFromImage(target.composedImage()), grown);
    moveControl(target, {}, {}, 8, 6);
    EXPECT_EQ(pixelAt(target.picture(), 7, 5), pixelAt(copied, 7, 5));

    copyCanvasRect(source, 0, 0, {}, {}, target);
    // Shrinking to 5x4 keeps the top-left part of the copy.
    moveControl(target, {}, {}, 5, 4);
    const BmpImage cut = target.picture();
    ASSERT_EQ(bmpWidth16(cut), 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(pixelAt(cut, x, y), pixelAt(copied, x, y));

    // The outline lands on the copy; clearing brings back the background.
    moveControl(target, {}, {}, 8, 6);
    copyCanvasRect(source, 0, 0, {}, {}, target);
    target.drawRectangle(1, 1, 6, 4);
    EXPECT_NE(pixelAt(target.picture(), 1, 1), pixelAt(copied, 1, 1));
    EXPECT_EQ(pixelAt(target.picture(), 3, 3), pixelAt(copied, 3, 3));
    // After clear every pixel is the background's, with the copy and the outline both gone.
    target.clear();
    const BmpImage cleared = target.picture();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixelAt(cleared, x, y), pixelAt(underneath, x, y));
}

TEST(Canvas, AReplacedDrawingIsThePictureAndAFailedFillLeavesTheLayer)
{
    const auto filler = [](const BmpImage& picture) {
        // The filler writes the picture's pixels as BGRX rows into the layer at the given stride
        // and reports success.
        return [picture](std::uint8_t* bits, std::size_t stride) {
            bgrxFromBmp(*parseBmp24(picture), bits, stride);
            return true;
        };
    };
    const BmpImage background = patternPicture(6, 4, 20);
    const BmpImage first = patternPicture(5, 3, 21), second = patternPicture(5, 3, 22);
    Canvas canvas;
    canvas.resize(5, 3);
    canvas.setBackgroundPicture(background);
    canvas.replaceDrawing(filler(first));
    EXPECT_EQ(canvas.picture(), first);
    // A fill that reports failure leaves the previous drawing in place.
    canvas.replaceDrawing([](std::uint8_t*, std::size_t) { return false; });
    EXPECT_EQ(canvas.picture(), first);
    canvas.replaceDrawing(filler(second)); // into the same storage
    EXPECT_EQ(canvas.picture(), second);
    canvas.clear();
    EXPECT_EQ(pixelAt(canvas.picture(), 4, 2), pixelAt(background, 4, 2));

    moveControl(canvas, {}, {}, 6, 4);
    const BmpImage larger = patternPicture(6, 4, 23);
    // After growing to 6x4 the filler is handed storage of the new size.
    canvas.replaceDrawing(filler(larger));
    EXPECT_EQ(canvas.picture(), larger);
}
