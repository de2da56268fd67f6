#pragma once
// Pictures, folders and independent decoders for the format tests.
#include "platform/core/BmpImage.h"
#include "platform/core/Files.h"
#include "platform/formats/BmpFileRows.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vornakel::test {

// A picture whose neighbouring pixels and channels all differ, so that swapped channels, shifted
// rows or lost padding show.
BmpImage makeVariedPicture(std::uint32_t width, std::uint32_t height);
// A desktop: gradient background, windows with title bars and lines of small glyphs, a photo-like
// area and a task bar.
BmpImage makeScreenshotPicture(std::uint32_t width, std::uint32_t height);
// Smooth colour gradients only.
BmpImage makeSmoothPicture(std::uint32_t width, std::uint32_t height);
// The same picture stored top-down (negative height).
BmpImage toTopDown(const BmpImage& bottomUp);

// Decoded picture: red-green-blue bytes, top row first.
struct RgbPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};
RgbPicture rgbOf(const BmpImage& bmp);

// Standard output of a shell command line; fails the current test when the command fails.
std::vector<std::uint8_t> outputOf(const std::string& command);

// Runs command (a shell command line) whose standard output is a binary PPM, PGM or PBM and
// decodes it; fails the current test with the command's error output when it cannot.
RgbPicture decodeWith(const std::string& command);

// Decodes file with ImageMagick (reading it as magickType, e.g. "png") and with the netpbm tool
// (e.g. "pngtopnm"); each must give exactly expected's size and pixels.
void expectDecodersReadBack(const std::filesystem::path& file, const std::string& magickType,
                            const std::string& netpbmTool, const RgbPicture& expected);

// Quotes a path for the shell.
std::string quoted(const std::filesystem::path& path);

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// bmp written to path and opened, for the writers that read the file as they go. ok() is false
// (and the current test failed) when it cannot be.
class OpenBmpFile {
public:
    OpenBmpFile(const std::filesystem::path& path, const BmpImage& bmp);
    ~OpenBmpFile();
    OpenBmpFile(const OpenBmpFile&) = delete;
    OpenBmpFile& operator=(const OpenBmpFile&) = delete;

    bool ok() const { return source_.fd >= 0; }
    const BmpSource& source() const { return source_; }

private:
    BmpSource source_;
};

using testkit::TemporaryFolder;

} // namespace vornakel::test
