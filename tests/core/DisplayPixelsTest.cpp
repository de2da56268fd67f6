/*
 * Tests the conversion between X server pixel layouts and 32-bit BGRX colours. It covers channel
 * widening and narrowing and which layouts are accepted. It checks row sizes with scanline padding
 * and single pixels read from server bytes. It round-trips every 16-bit pixel and a spread of
 * 8-bit colours. Finally, whole rows are converted over their padding in both byte orders and
 * checked for writes past the row.
 */
#include "platform/core/DisplayPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vornakel;

namespace {

// The layouts X servers offer: Xvfb's and Xorg's 16-, 24- and 30-bit colour, and the rarer ones.
const PixelLayout k565{0xF800, 0x07E0, 0x001F, 16};
// The fifth field is the scanline pad in bits, as the row sizes below show, and the sixth marks
// big-endian byte order.
const PixelLayout k565BigEndian{0xF800, 0x07E0, 0x001F, 16, 32, true};
const PixelLayout k555{0x7C00, 0x03E0, 0x001F, 16};
const PixelLayout kBgrx{0xFF0000, 0xFF00, 0xFF, 32};
const PixelLayout kRgbx{0xFF, 0xFF00, 0xFF0000, 32};
const PixelLayout kBgrxBigEndian{0xFF0000, 0xFF00, 0xFF, 32, 32, true};
const PixelLayout kPacked24{0xFF0000, 0xFF00, 0xFF, 24};
const PixelLayout k30{0x3FF00000, 0xFFC00, 0x3FF, 32};

// The value's bits written again and again from the top of a byte down: what widening means.
std::uint8_t repeatedBits(std::uint32_t value, int bits)
{
    // Writes the value as a string of bits, repeats it until it fills 8 and keeps the top 8: the
    // 5-bit value 1 is 00001, which becomes 00001000, that is 8.
    std::string pattern;
    for (int i = bits - 1; i >= 0; --i)
        pattern += char('0' + (value >> i & 1));
    std::string byte;
    while (byte.size() < 8)
        byte += pattern;
    return std::uint8_t(std::stoul(byte.substr(0, 8), nullptr, 2));
}

// The expected output pixel, with alpha set to 0xFF.
std::uint32_t bgrx(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

} // namespace

TEST(DisplayPixels, ChannelsWidenToEightBitsAndNarrowBack)
{
    // For 1 to 8 bits, widening must repeat the bits and narrowing must undo it exactly; for 8 to
    // 16 bits, every byte must survive a narrow followed by a widen.
    for (int bits = 1; bits <= 8; ++bits)
        for (std::uint32_t v = 0; v < (1u << bits); ++v) {
            ASSERT_EQ(widenChannel(v, bits), repeatedBits(v, bits)) << bits << " bits, value " << v;
            ASSERT_EQ(narrowChannel(widenChannel(v, bits), bits), v) << bits << " bits, value " << v;
        }
    for (int bits = 8; bits <= 16; ++bits)
        for (std::uint32_t c = 0; c < 256; ++c)
            ASSERT_EQ(widenChannel(narrowChannel(std::uint8_t(c), bits), bits), c) << bits << " bits, value " << c;
    // A few by hand: 0 stays 0, full is 255, 10 bits round to the nearest and are made from 8 repeated.
    EXPECT_EQ(widenChannel(0, 5), 0);
    EXPECT_EQ(widenChannel(31, 5), 255);
    EXPECT_EQ(widenChannel(1, 5), 8);
    // 16 in 5 bits is 10000, which repeats to 10000100, that is 132.
    EXPECT_EQ(widenChannel(16, 5), 132);
    EXPECT_EQ(widenChannel(63, 6), 255);
    EXPECT_EQ(widenChannel(1023, 10), 255);
    // Above 8 bits the value is scaled and rounded: 515 times 255 over 1023 is about 128.4, giving
    // 128; 3 gives about 0.75, rounding to 1, and 2 gives about 0.498, rounding to 0.
    EXPECT_EQ(widenChannel(515, 10), 128);
    EXPECT_EQ(widenChannel(3, 10), 1);
    EXPECT_EQ(widenChannel(2, 10), 0);
    // Narrowing 128 to 10 bits repeats 10000000 into 1000000010, that is 514.
    EXPECT_EQ(narrowChannel(128, 10), 514u);
    EXPECT_EQ(narrowChannel(255, 10), 1023u);
    EXPECT_EQ(narrowChannel(255, 5), 31u);
}

TEST(DisplayPixels, LayoutsAreCheckedAndTheirRowsMeasured)
{
    for (const PixelLayout& layout : {k565, k565BigEndian, k555, kBgrx, kRgbx, kBgrxBigEndian, kPacked24, k30})
        EXPECT_TRUE(isUsableLayout(layout)) << std::hex << layout.redMask;
    const PixelLayout unusable[] = {
        {0xE0, 0x1C, 0x03, 8},                // 8 bits per pixel
        {0xF800, 0x0FE0, 0x001F, 16},         // red and green overlap
        {0xF00F, 0x07E0, 0x0010, 16},         // red not in one piece
        {0xF800, 0, 0x001F, 16},              // no green
        {0x1F0000, 0x07E0, 0x001F, 16},       // red outside the pixel
        {0xFF0000, 0xFF00, 0xFF, 32, 4},      // half-byte scanline pad
    };
    for (const PixelLayout& layout : unusable)
        EXPECT_FALSE(isUsableLayout(layout)) << std::hex << layout.redMask << " " << layout.greenMask;
    // Of the layouts shown, only kBgrx counts as BGRX; the same masks in big-endian order, other
    // masks and other pixel sizes do not.
    EXPECT_TRUE(isBgrxLayout(kBgrx));
    for (const PixelLayout& layout : {kRgbx, kBgrxBigEndian, kPacked24, k30, k565})
        EXPECT_FALSE(isBgrxLayout(layout));

    struct Row {
        PixelLayout layout;
        std::uint32_t width;
        std::size_t bytes;
    };
    // Three 16-bit pixels take 6 bytes, padded to 32 bits as 8; five packed 24-bit pixels take 15,
    // padded to 16; with an 8-bit pad the 6 bytes stay 6.
    for (const Row& row : {Row{k565, 3, 8}, Row{k565, 4, 8}, Row{kPacked24, 5, 16}, Row{kBgrx, 5, 20},
                           Row{PixelLayout{0xF800, 0x07E0, 0x001F, 16, 8}, 3, 6}})
        EXPECT_EQ(layoutRowBytes(row.layout, row.width), row.bytes) << row.layout.bitsPerPixel << " " << row.width;
}

TEST(DisplayPixels, PixelsReadAsTheirColours)
{
    struct Case {
        const char* name;
        PixelLayout layout;
        std::vector<std::uint8_t> bytes; // one pixel as the server sends it
        std::uint32_t expected;
    };
    // In "565 smallest of each", the bytes 21 08 read little-endian as 0x0821, which holds 1 in
    // every channel; widened, that is 8 for the 5-bit channels and 4 for 6-bit green. In "30-bit
    // channels", 0x20880C03 holds 520, 515 and 3, which widen to 130, 128 and 1.
    const Case cases[] = {
        {"565 red", k565, {0x00, 0xF8}, bgrx(255, 0, 0)},
        {"565 smallest of each", k565, {0x21, 0x08}, bgrx(8, 4, 8)},
        {"565 big-endian green", k565BigEndian, {0x07, 0xE0}, bgrx(0, 255, 0)},
        {"555 blue", k555, {0x1F, 0x00}, bgrx(0, 0, 255)},
        {"555 top bit unused", k555, {0xFF, 0xFF}, bgrx(255, 255, 255)},
        {"30-bit white", k30, {0xFF, 0xFF, 0xFF, 0x3F}, bgrx(255, 255, 255)},
        {"30-bit channels", k30, {0x03, 0x0C, 0x88, 0x20}, bgrx(130, 128, 1)},
        {"RGBX", kRgbx, {0x11, 0x22, 0x33, 0x00}, bgrx(0x11, 0x22, 0x33)},
        {"BGRX big-endian", kBgrxBigEndian, {0x00, 0x11, 0x22, 0x33}, bgrx(0x11, 0x22, 0x33)},
        {"24 bits packed", kPacked24, {0x33, 0x22, 0x11}, bgrx(0x11, 0x22, 0x33)},
    };
    for (const Case& c : cases) {
        std::uint32_t out = 0;
        // Converts a one-pixel image whose row is exactly its bytes into a single four-byte output
        // pixel.
        DisplayPixelReader(c.layout).toBgrx(c.bytes.data(), c.bytes.size(), 1, 1,
                                            reinterpret_cast<std::uint8_t*>(&out), 4);
        EXPECT_EQ(out, c.expected) << c.name << std::hex << ": " << out;
    }
}

TEST(DisplayPixels, EverySixteenBitPixelSurvivesReadingAndWritingBack)
{
    for (const PixelLayout& layout : {k565, k565BigEndian, k555}) {
        const DisplayPixelReader reader(layout);
        const DisplayPixelWriter writer(layout);
        // Bits outside the masks, such as 555's top bit, cannot come back, so the pixel is
        // compared with those bits cleared.
        const std::uint32_t used = layout.redMask | layout.greenMask | layout.blueMask;
        for (std::uint32_t p = 0; p < 65536; ++p)
            ASSERT_EQ(writer.pixelOf(reader.bgrxOf(p) & 0xFFFFFF), p & used) << std::hex << used << " pixel " << p;
    }
}

TEST(DisplayPixels, EveryEightBitColourSurvivesWidePixels)
{
    for (const PixelLayout& layout : {k30, kRgbx, kPacked24}) {
        const DisplayPixelReader reader(layout);
        const DisplayPixelWriter writer(layout);
        for (std::uint32_t c = 0; c < 256; ++c) {
            // Red counts up, green down and blue in steps of 7, which is odd, so every byte value
            // appears in each channel over the loop.
            const std::uint32_t colour = c << 16 | (255 - c) << 8 | (c * 7 & 0xFF);
            // Channels of at least 8 bits keep every 8-bit colour exactly, and reading adds alpha
            // 0xFF.
            ASSERT_EQ(reader.bgrxOf(writer.pixelOf(colour)), 0xFF000000u | colour) << std::hex << colour;
        }
    }
}

TEST(DisplayPixels, RowsAreReadAndWrittenOverTheirPaddingInEitherByteOrder)
{
    const std::uint32_t width = 5, height = 3;
    std::vector<std::uint32_t> colours(width * height);
    for (std::uint32_t i = 0; i < colours.size(); ++i)
        colours[i] = (i * 0x3B2917u) & 0xFFFFFF;
    for (const PixelLayout& layout : {k565, k565BigEndian, kPacked24, k30, kBgrxBigEndian}) {
        const std::size_t rowBytes = layoutRowBytes(layout, width);
        // Padding bytes start as 0xA5 rather than zero, so the reader must skip them and not rely
        // on their value.
        std::vector<std::uint8_t> display(rowBytes * height, 0xA5);
        const DisplayPixelWriter writer(layout);
        for (std::uint32_t y = 0; y < height; ++y)
            writer.fromXrgb(colours.data() + y * width, width, display.data() + y * rowBytes);
        // Wider target rows than needed, so a write past a row shows.
        const std::size_t bgrxStride = width * 4 + 4;
        std::vector<std::uint8_t> out(bgrxStride * height, 0x5A);
        const DisplayPixelReader reader(layout);
        reader.toBgrx(display.data(), rowBytes, width, height, out.data(), bgrxStride);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint32_t read = 0;
                std::memcpy(&read, &out[y * bgrxStride + x * 4], 4);
                const std::uint32_t pixel = writer.pixelOf(colours[y * width + x]);
                ASSERT_EQ(read, reader.bgrxOf(pixel)) << layout.bitsPerPixel << " bits, " << x << "," << y;
            }
            // The byte just after each row's last pixel must still hold the fill value.
            EXPECT_EQ(out[y * bgrxStride + width * 4], 0x5A) << "written past row " << y;
        }
    }
}
