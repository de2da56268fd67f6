/*
 * Builds 24-bit BMP test pictures in memory by painting pixels through Painter, turns them into
 * top-down storage or plain RGB, and checks written files by running outside decoders whose Netpbm
 * output is parsed back to RGB. Painter counts y from the top and writes into the bottom-up rows
 * of the makeBmpImage buffer in blue-green-red order. expectDecodersReadBack runs each decoder
 * through decodeWith and outputOf, which send output and errors to files in a scratch folder. Any
 * failure is reported with ADD_FAILURE and yields an empty picture, so the size checks fail
 * instead of the test stopping.
 */
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace vornakel::test {

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

class Painter {
public:
    Painter(std::uint32_t width, std::uint32_t height) : image_(makeBmpImage(width, height)), width_(width), height_(height) {}

    void set(std::uint32_t x, std::uint32_t y, Colour c)
    {
        // Points outside the picture are dropped, so fill and paintWindow may paint shapes that
        // reach past the edges.
        if (x >= width_ || y >= height_)
            return;
        // Row y from the top is stored at row height-1-y of the bottom-up raster, rows
        // bmpRowStride bytes apart with padding; in a 7 by 2 picture, pixel (3,0) starts at header
        // + stride + 9.
        std::uint8_t* p = image_.data() + kBmpHeaderSize + bmpRowStride(width_) * (height_ - 1 - y) + 3 * x;
        // BMP stores each pixel as blue, green, red.
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }
    void fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, Colour c)
    {
        for (std::uint32_t y = y0; y < y0 + h; ++y)
            for (std::uint32_t x = x0; x < x0 + w; ++x)
                set(x, y, c);
    }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Moves the buffer out; the Painter must not be painted on after this.
    BmpImage take() { return std::move(image_); }

private:
    BmpImage image_;
    std::uint32_t width_, height_;
};

// Integer mixer: alternate xor-shifts and multiplications scatter neighbouring inputs into very
// different outputs, the same in every run.
std::uint32_t hash(std::uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    return v ^ (v >> 16);
}

// A window: frame, title bar gradient, white client area with lines of 5 x 7 glyphs.
void paintWindow(Painter& p, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, std::uint32_t seed)
{
    p.fill(x0, y0, w, h, {90, 90, 96});
    // Title bar colours rise with x/w; for w = 100 and x = 50, red is 40 + 60 = 100 and green 70 +
    // 45 = 115.
    for (std::uint32_t x = 1; x + 1 < w; ++x)
        p.fill(x0 + x, y0 + 1, 1, 20, {std::uint8_t(40 + 120 * x / w), std::uint8_t(70 + 90 * x / w), 200});
    // The client area starts below the 20-row title bar and leaves a one-pixel frame on the left,
    // right and bottom.
    p.fill(x0 + 1, y0 + 21, w - 2, h - 22, {250, 250, 248});
    for (std::uint32_t line = 0; 30 + line * 14 + 10 < h; ++line) {
        // 20 characters plus a hashed count below (w-20)/7; for w = 960 that is 20 to 153
        // characters.
        const std::uint32_t chars = 20 + hash(seed + line) % ((w - 20) / 7);
        for (std::uint32_t c = 0; c < chars; ++c) {
            const std::uint32_t glyph = hash(seed * 977 + line * 131 + c);
            // About one glyph hash in nine leaves a blank cell.
            if (glyph % 9 == 0)
                continue; // a space
            // The 35 bits fill a 5 by 7 cell row by row; bits 32 to 34 reuse bits 0 to 2, and rows
            // 1 and 4 (where (bit/5)%3 is 1) stay blank.
            for (std::uint32_t bit = 0; bit < 35; ++bit)
                if ((glyph >> (bit % 32)) & 1 && (bit / 5) % 3 != 1)
                    p.set(x0 + 8 + c * 7 + bit % 5, y0 + 30 + line * 14 + bit / 5, {20, 20, 30});
        }
    }
}

} // namespace

BmpImage makeVariedPicture(std::uint32_t width, std::uint32_t height)
{
    Painter p(width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // x and y get different multipliers, so (1,0) and (0,1) hash 7920 and 104730; the
            // three low bytes become the three channels.
            const std::uint32_t v = hash(x * 7919 + y * 104729 + 1);
            p.set(x, y, {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)});
        }
    return p.take();
}

BmpImage makeSmoothPicture(std::uint32_t width, std::uint32_t height)
{
    Painter p(width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            p.set(x, y, {std::uint8_t(255 * x / width), std::uint8_t(255 * y / height),
                         std::uint8_t(128 + 100 * std::sin(double(x + y) / 60))});
    return p.take();
}

BmpImage makeScreenshotPicture(std::uint32_t width, std::uint32_t height)
{
    Painter p(width, height);
    for (std::uint32_t y = 0; y < height; ++y) // desktop background
        p.fill(0, y, width, 1, {std::uint8_t(30 + 60 * y / height), std::uint8_t(60 + 40 * y / height), std::uint8_t(120 + 100 * y / height)});
    // The wallpaper covers rows height/8 to height/3 and columns from the middle to nine tenths of
    // the width.
    for (std::uint32_t y = height / 8; y < height / 3; ++y) // a photo-like wallpaper area
        for (std::uint32_t x = width / 2; x < width * 9 / 10; ++x)
            p.set(x, y, {std::uint8_t(128 + 120 * std::sin(x / 37.0) * std::cos(y / 23.0)),
                         std::uint8_t(100 + 80 * std::sin((x + y) / 51.0)), std::uint8_t(90 + (hash(x + y * width) & 15))});
    // Windows painted later cover earlier ones where they overlap; each seed gives different text.
    paintWindow(p, width / 20, height / 10, width / 2, height / 2, 1);
    paintWindow(p, width / 3, height / 3, width / 2, height / 2, 2);
    paintWindow(p, width * 2 / 3, height / 12, width / 4, height / 4, 3);
    // The task bar fills the bottom 32 rows; twelve 24-pixel icons follow every 40 pixels, and
    // or-ing 64 keeps each icon's red at 64 or more.
    p.fill(0, height - 32, width, 32, {45, 45, 52}); // task bar with icons
    for (std::uint32_t i = 0; i < 12; ++i)
        p.fill(8 + i * 40, height - 28, 24, 24, {std::uint8_t(hash(i) | 64), std::uint8_t(hash(i) >> 8), std::uint8_t(hash(i) >> 16)});
    return p.take();
}

BmpImage toTopDown(const BmpImage& bottomUp)
{
    // Width and height are read little-endian at offsets 18 and 22, where a BMP info header keeps
    // them; the input height must be positive (bottom-up).
    const std::uint32_t width = readLe32(bottomUp.data() + 18);
    const std::uint32_t height = readLe32(bottomUp.data() + 22);
    const std::size_t stride = bmpRowStride(width);
    BmpImage out = bottomUp;
    // A negative height marks top-down rows; its two's complement is stored as an unsigned field.
    writeLe32(out.data() + 22, std::uint32_t(-std::int32_t(height)));
    // Output row y from the top takes input row height-1-y, padding copied with it.
    for (std::uint32_t y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + kBmpHeaderSize + stride * (height - 1 - y), stride,
                    out.data() + kBmpHeaderSize + stride * y);
    return out;
}

RgbPicture rgbOf(const BmpImage& bmp)
{
    // Rows are read through rowFromTop in y order, so the result is top row first as RgbPicture
    // promises.
    const auto view = parseBmp24(bmp);
    if (!view)
        throw std::runtime_error("not a 24-bit BMP");
    RgbPicture out{view->width, view->height, {}};
    for (std::uint32_t y = 0; y < view->height; ++y) {
        const std::uint8_t* row = view->rowFromTop(y);
        for (std::uint32_t x = 0; x < view->width; ++x)
            out.rgb.insert(out.rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return out;
}

namespace {

// Binary Netpbm to RGB; grey and bit maps are spread over three channels.
RgbPicture parsePnm(const std::vector<std::uint8_t>& bytes)
{
    std::size_t at = 0;
    // Netpbm headers allow white space and # comments running to the end of the line between
    // fields.
    auto skipSpace = [&] {
        while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else
                ++at;
        }
    };
    // Gives 0 when no digits follow, which then fails the 255 check for P5 and P6.
    auto number = [&] {
        skipSpace();
        std::uint32_t v = 0;
        while (at < bytes.size() && std::isdigit(bytes[at]))
            v = v * 10 + (bytes[at++] - '0');
        return v;
    };
    if (bytes.size() < 3 || bytes[0] != 'P')
        throw std::runtime_error("decoder output is not Netpbm");
    const char kind = char(bytes[1]);
    at = 2;
    RgbPicture out;
    out.width = number();
    out.height = number();
    // P4 bitmaps carry no maximum value field; other kinds must say 255, because each sample is
    // read as one byte.
    const std::uint32_t maxValue = kind == '4' ? 1 : number();
    if (maxValue != 255 && kind != '4')
        throw std::runtime_error("decoder output is not 8 bits a sample");
    // Exactly one white space byte ends the header; skipping more would eat raster bytes that
    // happen to be 10 or 32.
    ++at; // the single white space before the raster
    const std::size_t pixels = std::size_t(out.width) * out.height;
    out.rgb.reserve(pixels * 3);
    // P4 rows are padded to whole bytes, first pixel in the high bit; width 10 takes 2 bytes a
    // row.
    const std::size_t bitRow = (out.width + 7) / 8;
    for (std::uint32_t y = 0; y < out.height; ++y)
        for (std::uint32_t x = 0; x < out.width; ++x) {
            if (kind == '6') {
                const std::size_t i = at + (std::size_t(y) * out.width + x) * 3;
                // at() throws out_of_range on a short raster, which decodeWith catches and
                // reports.
                out.rgb.insert(out.rgb.end(), {bytes.at(i), bytes.at(i + 1), bytes.at(i + 2)});
            } else if (kind == '5') {
                const std::uint8_t v = bytes.at(at + std::size_t(y) * out.width + x);
                out.rgb.insert(out.rgb.end(), {v, v, v});
            } else if (kind == '4') {
                // In PBM a set bit is black.
                const bool black = (bytes.at(at + y * bitRow + x / 8) >> (7 - x % 8)) & 1;
                const std::uint8_t v = black ? 0 : 255;
                out.rgb.insert(out.rgb.end(), {v, v, v});
            } else {
                throw std::runtime_error("unexpected Netpbm kind");
            }
        }
    return out;
}

} // namespace

std::vector<std::uint8_t> outputOf(const std::string& command)
{
    TemporaryFolder scratch;
    const auto output = scratch.path() / "output";
    const auto errors = scratch.path() / "errors.txt";
    // Output and errors go to files, so binary output is read byte for byte and the error text can
    // be shown; a nonzero status means the shell or the command failed.
    const int status = std::system((command + " > " + quoted(output) + " 2> " + quoted(errors)).c_str());
    if (status != 0) {
        const auto text = readWholeFile(errors.string());
        ADD_FAILURE() << "command failed: " << command << "\n" << std::string(text.begin(), text.end());
        // Empty output makes decodeWith return an empty picture, which fails the size checks that
        // follow.
        return {};
    }
    return readWholeFile(output.string());
}

RgbPicture decodeWith(const std::string& command)
{
    const std::vector<std::uint8_t> output = outputOf(command);
    if (output.empty())
        return {};
    try {
        return parsePnm(output);
    } catch (const std::exception& e) {
        ADD_FAILURE() << command << ": " << e.what();
        return {};
    }
}

void expectDecodersReadBack(const std::filesystem::path& file, const std::string& magickType,
                            const std::string& netpbmTool, const RgbPicture& expected)
{
    // The magickType: prefix makes ImageMagick read the file as that type, and -depth 8 ppm:-
    // writes an 8-bit PPM to standard output, which parsePnm accepts.
    for (const std::string& decoder : {netpbmTool + " " + quoted(file),
                                       "/usr/bin/convert " + magickType + ":" + quoted(file) + " -depth 8 ppm:-"}) {
        const RgbPicture decoded = decodeWith(decoder);
        EXPECT_EQ(decoded.width, expected.width) << decoder;
        EXPECT_EQ(decoded.height, expected.height) << decoder;
        // Compared with EXPECT_TRUE, so a mismatch names the decoder instead of printing both
        // pixel vectors.
        EXPECT_TRUE(decoded.rgb == expected.rgb) << decoder;
    }
}

std::string quoted(const std::filesystem::path& path)
{
    std::string out = "'";
    for (char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // The temporary stream closes at the end of the statement, so the file is complete when
    // writeFile returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

OpenBmpFile::OpenBmpFile(const std::filesystem::path& path, const BmpImage& bmp)
{
    writeFile(path, bmp);
    // The layout comes from the bytes in memory at their full size, so it describes the file as
    // written even if the file is later shortened.
    const auto layout = parseBmp24Layout(bmp, bmp.size());
    EXPECT_TRUE(layout) << "not a 24-bit BMP";
    if (!layout)
        return;
    // O_CLOEXEC keeps the descriptor out of child processes, such as the decoder commands run by
    // std::system.
    source_ = {::open(path.c_str(), O_RDONLY | O_CLOEXEC), *layout, path.string()};
    EXPECT_GE(source_.fd, 0) << path;
}

OpenBmpFile::~OpenBmpFile()
{
    // Only a descriptor that was opened is closed.
    if (source_.fd >= 0)
        ::close(source_.fd);
}

} // namespace vornakel::test
