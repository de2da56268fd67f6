/*
 * Tests convertBmpFile, which turns a 24-bit BMP file into another picture format. Each format in
 * kFormats runs over a set of source pictures, and outside decoders turn the result back into RGB.
 * That RGB must equal the BMP's pixels or their grey or black-and-white reduction. JPEG is judged
 * by peak signal-to-noise ratio instead. The other tests cover refused sources and targets: each
 * failure must name the file in its error and leave the folder as it was. A successful write
 * replaces an old target only when complete, and takes a set mode for a new or replaced file.
 */
#include "TestPictures.h"

#include "platform/formats/PictureConverter.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornakel;
using namespace vornakel::test;

namespace {

// SamePixels applies to lossless colour formats. Grey and BlackAndWhite apply to formats that
// reduce each pixel; expectedPicture applies the same reduction before comparing.
enum class Expect { SamePixels, Grey, BlackAndWhite };

struct FormatCase {
    const char* name;
    PictureFormat format;
    Expect expect;
    std::vector<std::string> decoders; // shell commands writing Netpbm; {} stands for the file
};

// This lets the test framework print a parameter by its name in failure messages and test names
// instead of its bytes.
void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.name; }

std::string withFile(std::string command, const std::filesystem::path& file)
{
    // The command must contain {}, and only the first one is replaced. Without one, find returns
    // npos and replace throws std::out_of_range.
    return command.replace(command.find("{}"), 2, quoted(file));
}

const std::string kMagick = "/usr/bin/convert ";
const std::string kToPpm = " -depth 8 ppm:-";

// Most formats are read back by two decoders; Pics by ImageMagick alone.
const FormatCase kFormats[] = {
    {"Png", PictureFormat::Png, Expect::SamePixels, {kMagick + "png:{}" + kToPpm, "pngtopnm {}"}},
    {"Tiff", PictureFormat::Tiff, Expect::SamePixels, {kMagick + "tiff:{}" + kToPpm, "tifftopnm {}"}},
    {"Ppm", PictureFormat::Ppm, Expect::SamePixels, {kMagick + "ppm:{}" + kToPpm, "pamtopnm {}"}},
    {"Pcx", PictureFormat::Pcx, Expect::SamePixels, {kMagick + "pcx:{}" + kToPpm, "pcxtoppm {}"}},
    {"Sgi", PictureFormat::Sgi, Expect::SamePixels, {kMagick + "sgi:{}" + kToPpm, "sgitopnm {}"}},
    {"Pics", PictureFormat::Pics, Expect::SamePixels, {kMagick + "pict:{}" + kToPpm}},
    {"Pgm", PictureFormat::Pgm, Expect::Grey, {kMagick + "pgm:{}" + kToPpm, "pamtopnm {}"}},
    {"Pbm", PictureFormat::Pbm, Expect::BlackAndWhite, {kMagick + "pbm:{}" + kToPpm, "pamtopnm {}"}},
};

// Colours on both sides of the black-and-white threshold and pure primaries.
BmpImage makeThresholdPicture()
{
    // BMP stores each pixel as blue, green, red, hence colours[x][2 - c]. One row of 8 pixels is
    // 24 bytes, so there is no padding. By expectedGrey, grey 127 goes black and 128 goes white.
    // Pure red gives 76 and pure blue 29, so both go black. Pure green gives 150 and (90, 160,
    // 200) gives 144, so both go white.
    const std::uint8_t colours[][3] = {{127, 127, 127}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
                                       {0, 0, 255},     {0, 0, 0},       {255, 255, 255}, {90, 160, 200}};
    BmpImage image = makeBmpImage(8, 1);
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 3; ++c)
            image[kBmpHeaderSize + 3 * x + c] = colours[x][2 - c];
    return image;
}

struct SourceCase {
    std::string name;
    BmpImage bmp;
};

// Widths 4, 7, 6 and 5 leave 0, 1, 2 and 3 bytes of padding at the end of each BMP row.
std::vector<SourceCase> sourcePictures()
{
    return {
        {"4x3 no padding", makeVariedPicture(4, 3)},
        {"7x2 one byte padding", makeVariedPicture(7, 2)},
        {"6x2 two bytes padding", makeVariedPicture(6, 2)},
        {"5x3 three bytes padding", makeVariedPicture(5, 3)},
        {"5x3 stored top-down", toTopDown(makeVariedPicture(5, 3))},
        {"1x1", makeVariedPicture(1, 1)},
        {"2x3", makeVariedPicture(2, 3)},
        {"64x2", makeVariedPicture(64, 2)},
        {"threshold colours", makeThresholdPicture()},
        {"1920x1080 screenshot", makeScreenshotPicture(1920, 1080)},
        // Odd width and a height that leaves PNG bands and TIFF strips of unequal rows.
        {"333x517 odd sizes", makeVariedPicture(333, 517)},
    };
}

// The documented rule: ITU-R BT.601 luma rounded to an integer; black below 128.
std::uint8_t expectedGrey(const std::uint8_t* rgb)
{
    // Adding 500 rounds the thousandths to the nearest integer: grey 128 gives (128000 + 500) /
    // 1000 = 128. The weights sum to 1000, so 255 stays 255 and the result fits a byte.
    return std::uint8_t((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2] + 500) / 1000);
}

RgbPicture expectedPicture(const BmpImage& bmp, Expect expect)
{
    RgbPicture picture = rgbOf(bmp);
    // Lossless formats must reproduce the BMP's RGB exactly.
    if (expect == Expect::SamePixels)
        return picture;
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        std::uint8_t grey = expectedGrey(&picture.rgb[i]);
        if (expect == Expect::BlackAndWhite)
            grey = grey < 128 ? 0 : 255;
        // The reduced value goes into all three channels so that it compares against an RGB
        // decode.
        picture.rgb[i] = picture.rgb[i + 1] = picture.rgb[i + 2] = grey;
    }
    return picture;
}

// First differing pixel, for a readable failure.
std::string firstDifference(const RgbPicture& expected, const RgbPicture& actual)
{
    // Sizes are compared first, so the pixel loop only runs over pictures of equal dimensions.
    if (expected.width != actual.width || expected.height != actual.height)
        return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", expected "
            + std::to_string(expected.width) + "x" + std::to_string(expected.height);
    for (std::size_t i = 0; i < expected.rgb.size(); ++i)
        if (expected.rgb[i] != actual.rgb[i]) {
            // Byte i is channel i mod 3 of pixel i / 3, counted row by row. At width 5, byte 17 is
            // pixel 5, which is (0, 1), channel 2.
            const std::size_t pixel = i / 3;
            return "pixel (" + std::to_string(pixel % expected.width) + ", " + std::to_string(pixel / expected.width)
                + ") channel " + std::to_string(i % 3) + " is " + std::to_string(actual.rgb[i]) + ", expected "
                + std::to_string(expected.rgb[i]);
        }
    // An empty string means no difference, and that is what the tests expect.
    return {};
}

class EveryFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, DecodersReadBackTheExpectedPixels)
{
    const FormatCase& format = GetParam();
    TemporaryFolder folder;
    for (const SourceCase& source : sourcePictures()) {
        SCOPED_TRACE(source.name);
        const auto bmpPath = folder.path() / "temp.bmp";
        const auto target = folder.path() / "picture.out";
        // The same two file names serve every source, so each conversion overwrites picture.out.
        writeFile(bmpPath, source.bmp);
        const ConversionResult result = convertBmpFile(bmpPath, target, format.format);
        ASSERT_TRUE(result.ok) << result.error;
        // Exactly the source and the output remain, so no temporary file outlives a successful
        // conversion.
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"picture.out", "temp.bmp"}));
        const RgbPicture expected = expectedPicture(source.bmp, format.expect);
        for (const std::string& decoder : format.decoders) {
            const RgbPicture decoded = decodeWith(withFile(decoder, target));
            EXPECT_EQ(firstDifference(expected, decoded), "") << decoder;
        }
    }
}

// The lambda names each instance after its format, for example
// Formats/EveryFormat.DecodersReadBackTheExpectedPixels/Png.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

double psnr(const RgbPicture& a, const RgbPicture& b)
{
    double squares = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        squares += double(a.rgb[i] - b.rgb[i]) * double(a.rgb[i] - b.rgb[i]);
    const double mean = squares / double(a.rgb.size());
    // Identical pictures would divide by zero inside the log, so they get 99. A mean squared error
    // of 6.5 gives 10 × log10(65025 / 6.5) ≈ 40 dB, the bar for the smooth pictures.
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

TEST(JpegConversion, StaysCloseToTheSourceAtQuality75)
{
    struct Case {
        const char* name;
        BmpImage bmp;
        double minimumPsnr;
    };
    // The screenshot's sharp edges lose more to JPEG, hence its lower bar of 30.
    const Case cases[] = {{"smooth 640x480", makeSmoothPicture(640, 480), 40},
                          {"smooth 160x120 top-down", toTopDown(makeSmoothPicture(160, 120)), 40},
                          {"1920x1080 screenshot", makeScreenshotPicture(1920, 1080), 30}};
    TemporaryFolder folder;
    const auto bmpPath = folder.path() / "temp.bmp";
    const auto target = folder.path() / "picture.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(bmpPath, c.bmp);
        // No quality is passed, so the identify check below shows that the default quality is 75.
        const ConversionResult result = convertBmpFile(bmpPath, target, PictureFormat::Jpeg);
        ASSERT_TRUE(result.ok) << result.error;
        const RgbPicture source = rgbOf(c.bmp);
        for (const std::string& decoder : {kMagick + "jpeg:{}" + kToPpm, std::string("jpegtopnm {}")}) {
            const RgbPicture decoded = decodeWith(withFile(decoder, target));
            ASSERT_EQ(decoded.width, source.width) << decoder;
            ASSERT_EQ(decoded.height, source.height) << decoder;
            EXPECT_GE(psnr(source, decoded), c.minimumPsnr) << decoder;
        }
        // identify's %Q estimates the quality from the quantization tables written into the file.
        const std::vector<std::uint8_t> quality = outputOf("/usr/bin/identify -format %Q " + quoted(target));
        EXPECT_EQ(std::string(quality.begin(), quality.end()), "75") << "quality estimated from the tables";
    }
}

TEST(JpegConversion, RefusesAQualityOutsideZeroTo100)
{
    TemporaryFolder folder;
    writeFile(folder.path() / "temp.bmp", makeVariedPicture(4, 4));
    // -1 and 101 are the nearest values outside 0 to 100.
    for (int quality : {-1, 101}) {
        const ConversionResult result = convertBmpFile(folder.path() / "temp.bmp", folder.path() / "a.jpg", PictureFormat::Jpeg, quality);
        EXPECT_FALSE(result.ok) << quality;
        EXPECT_NE(result.error.find("JPEG质量"), std::string::npos) << result.error;
    }
    // A refused quality creates no file.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"temp.bmp"});
}

std::vector<std::uint8_t> withBitsPerPixel(BmpImage bmp, std::uint16_t bits)
{
    // Offset 28 is the BMP bits-per-pixel field. bmp is taken by value, so the caller's picture
    // stays unchanged.
    writeLe16(bmp.data() + 28, bits);
    return bmp;
}

TEST(ConversionSource, ThatIsNotAComplete24BitBmpWritesNothing)
{
    const BmpImage good = makeVariedPicture(6, 4);
    BmpImage huge = makeBmpImage(1, 1);
    // Offsets 18 and 22 hold width and height. The bytes still hold a 1x1 picture, so the
    // converter must check the declared size against the file's length.
    writeLe32(huge.data() + 18, 0x7FFFFFFF); // dimensions far beyond the bytes present
    writeLe32(huge.data() + 22, 0x7FFFFFFF);
    const std::string text = "just some text, not a picture";
    const struct {
        const char* name;
        std::optional<std::vector<std::uint8_t>> bytes; // none: the file is missing
    } cases[] = {
        {"missing file", std::nullopt},
        {"empty file", std::vector<std::uint8_t>{}},
        {"8-bit BMP", withBitsPerPixel(good, 8)},
        {"32-bit BMP", withBitsPerPixel(good, 32)},
        {"truncated pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 5)},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 54)},
        {"not a BMP", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"huge dimensions, short file", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every format, JPEG included, is tried on every damaged source.
        std::vector<std::pair<std::string, PictureFormat>> formats{{"Jpeg", PictureFormat::Jpeg}};
        for (const FormatCase& format : kFormats)
            formats.emplace_back(format.name, format.format);
        for (const auto& [name, format] : formats) {
            // A fresh folder for each format keeps one attempt's leftovers out of the next check.
            TemporaryFolder folder;
            const auto source = folder.path() / "temp.bmp";
            if (c.bytes)
                writeFile(source, *c.bytes);
            const ConversionResult result = convertBmpFile(source, folder.path() / "target", format);
            EXPECT_FALSE(result.ok) << name;
            EXPECT_NE(result.error.find(source.string()), std::string::npos) << result.error;
            // Nothing but the source, if there was one, may remain.
            EXPECT_EQ(folder.entries(), c.bytes ? std::vector<std::string>{"temp.bmp"} : std::vector<std::string>{});
        }
    }
}

TEST(ConversionSource, ThatIsAFolderIsRefused)
{
    TemporaryFolder folder;
    // The source is the folder itself, and the target lies inside it.
    const ConversionResult result = convertBmpFile(folder.path(), folder.path() / "a.png", PictureFormat::Png);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("这是一个文件夹"), std::string::npos) << result.error;
    // Nothing at all is created in the folder.
    EXPECT_TRUE(folder.entries().empty());
}

TEST(ConversionTarget, InAMissingFolderFailsAndLeavesNothing)
{
    TemporaryFolder folder;
    writeFile(folder.path() / "temp.bmp", makeVariedPicture(5, 5));
    // The target's parent folder does not exist.
    const auto target = folder.path() / "no such folder" / "a.png";
    const ConversionResult result = convertBmpFile(folder.path() / "temp.bmp", target, PictureFormat::Png);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"temp.bmp"});
}

TEST(ConversionTarget, ReplacesAnOldFileOnlyWhenTheNewOneIsComplete)
{
    TemporaryFolder folder;
    const auto source = folder.path() / "temp.bmp";
    const auto target = folder.path() / "a.ppm";
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    writeFile(target, old);

    // The 8-bit source is refused, and the old target must keep its three bytes.
    writeFile(source, withBitsPerPixel(makeVariedPicture(5, 5), 8));
    EXPECT_FALSE(convertBmpFile(source, target, PictureFormat::Ppm).ok);
    EXPECT_EQ(readWholeFile(target.string()), old);

    writeFile(source, makeVariedPicture(5, 5));
    const ConversionResult result = convertBmpFile(source, target, PictureFormat::Ppm);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(firstDifference(rgbOf(makeVariedPicture(5, 5)), decodeWith("pamtopnm " + quoted(target))), "");
    // Success replaced a.ppm in place, with no temporary file left beside it.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.ppm", "temp.bmp"}));
}

TEST(ConversionTarget, AWriteThatRunsOutOfSpaceLeavesNoPartialFile)
{
    TemporaryFolder folder;
    const auto source = folder.path() / "temp.bmp";
    writeFile(source, makeScreenshotPicture(640, 480));
    // JPEG, PNG and TIFF write what their strips made side by side; the others row by row.
    for (const PictureFormat format : {PictureFormat::Ppm, PictureFormat::Jpeg, PictureFormat::Png, PictureFormat::Tiff}) {
        // The trace shows the format's enumerator value.
        SCOPED_TRACE(int(format));
        const auto target = folder.path() / "picture.out";
        // A file size limit below the picture's size makes the writes fail part-way, as a full disk does.
        ConversionResult result;
        {
            // 4000 bytes is below what a 640x480 screenshot takes in these formats, so some write
            // fails part-way.
            const testkit::FileSizeLimit limit(4000);
            result = convertBmpFile(source, target, format);
        }
        EXPECT_FALSE(result.ok) << "no failure reported";
        EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("文件太大"), std::string::npos) << "the first failed write's reason: " << result.error;
        // Neither the partial target nor any temporary file remains.
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"temp.bmp"});
    }
}

TEST(ConversionTarget, OnAFullDiskSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    TemporaryFolder folder;
    const auto source = folder.path() / "temp.bmp";
    writeFile(source, makeScreenshotPicture(640, 480));
    const auto full = folder.path() / "full";
    std::filesystem::create_directory(full);
    // A 64 KiB tmpfs holds the targets, so the failure is a real lack of space and not a size
    // limit.
    ASSERT_EQ(std::system(("mount -t tmpfs -o size=64k tmpfs " + quoted(full)).c_str()), 0);
    // Room for a few kilobytes only: less than any of these pictures takes.
    writeFile(full / "filler", std::vector<std::uint8_t>(56 * 1024, 1));
    for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Jpeg, PictureFormat::Tiff, PictureFormat::Sgi}) {
        SCOPED_TRACE(int(format));
        const auto target = full / "picture.out";
        const ConversionResult result = convertBmpFile(source, target, format);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("磁盘已满"), std::string::npos) << result.error;
        EXPECT_FALSE(std::filesystem::exists(target));
        // Only the filler may remain.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(full), {}), 1) << "a temporary file was left";
    }
    // The EXPECTs above do not return, so the unmount is reached whenever the mount succeeded. -l
    // detaches the file system even if it is still in use.
    std::system(("umount -l " + quoted(full)).c_str());
}

TEST(ConversionTarget, TakesTheUmasksModeOrKeepsTheModeOfTheFileItReplaces)
{
    TemporaryFolder folder;
    const auto source = folder.path() / "temp.bmp";
    writeFile(source, makeVariedPicture(5, 5));
    const auto kept = folder.path() / "kept.png";
    writeFile(kept, {'o', 'l', 'd'});
    std::filesystem::permissions(kept, std::filesystem::perms(0640));
    // umask 077 clears all group and other bits, so a new file must come out as 0600.
    const mode_t before = ::umask(077);
    const bool fresh = convertBmpFile(source, folder.path() / "new.png", PictureFormat::Png).ok;
    const bool replaced = convertBmpFile(source, kept, PictureFormat::Png).ok;
    ::umask(before);
    ASSERT_TRUE(fresh && replaced);
    EXPECT_EQ(std::filesystem::status(folder.path() / "new.png").permissions(), std::filesystem::perms(0600));
    // The replaced file keeps its 0640 despite the umask.
    EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms(0640));
}

} // namespace

namespace {

TEST(ConversionTarget, APictureTooWideForPictIsRefusedAndNothingIsWritten)
{
    TemporaryFolder folder;
    const auto source = folder.path() / "temp.bmp";
    // The picture is 4096 pixels wide, one more than the width in the expected message.
    writeFile(source, makeVariedPicture(4096, 2));
    const ConversionResult result = convertBmpFile(source, folder.path() / "a.pics", PictureFormat::Pics);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("图片太大"), std::string::npos) << result.error;
    // The message must name the largest width and height allowed.
    EXPECT_NE(result.error.find("4095×32767"), std::string::npos) << result.error;
    // Nothing is written for a refused picture.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"temp.bmp"});
}

} // namespace
