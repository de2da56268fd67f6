// PCX version 5 (ZSoft): 8 bits in each of 3 colour planes, run-length encoded. Each scan line
// holds the red, green and blue plane one after the other, each padded to an even byte count.
#include "platform/formats/BmpRowReader.h"
#include "platform/formats/PictureWriters.h"

#include <array>

namespace vornakel {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::uint8_t kRunMark = 0xC0; // a byte with both top bits set is a run count
constexpr std::size_t kLongestRun = 63;

// Runs never cross a plane, as older readers require.
void appendRunLength(const std::uint8_t* plane, std::size_t length, std::vector<std::uint8_t>& out)
{
    for (std::size_t x = 0; x < length;) {
        const std::uint8_t value = plane[x];
        std::size_t run = 1;
        while (x + run < length && run < kLongestRun && plane[x + run] == value)
            ++run;
        if (run > 1 || value >= kRunMark)
            out.push_back(std::uint8_t(kRunMark | run));
        out.push_back(value);
        x += run;
    }
}

} // namespace

ConversionResult writePcx(const BmpView& picture, std::FILE* out)
{
    BmpRowReader rows(picture);
    const std::size_t bytesPerPlane = (std::size_t(rows.width()) + 1) & ~std::size_t{1};
    if (bytesPerPlane > 0xFFFF || rows.height() > 0x10000)
        return failed("图片太大，PCX最多65534×65536像素");

    std::array<std::uint8_t, kHeaderSize> header{};
    header[0] = 0x0A; // ZSoft
    header[1] = 5;    // version 3.0 and later, 24-bit capable
    header[2] = 1;    // run-length encoding
    header[3] = 8;    // bits per pixel in a plane
    writeLe16(&header[8], std::uint16_t(rows.width() - 1));
    writeLe16(&header[10], std::uint16_t(rows.height() - 1));
    writeLe16(&header[12], 72);
    writeLe16(&header[14], 72);
    header[65] = 3; // planes
    writeLe16(&header[66], std::uint16_t(bytesPerPlane));
    writeLe16(&header[68], 1); // colour
    std::fwrite(header.data(), 1, header.size(), out);

    std::vector<std::uint8_t> plane(bytesPerPlane, 0);
    std::vector<std::uint8_t> encoded;
    using Channel = BmpRowReader::Channel;
    for (std::uint32_t y = 0; y < rows.height(); ++y) {
        encoded.clear();
        for (Channel channel : {Channel::Red, Channel::Green, Channel::Blue}) {
            rows.channel(y, channel, plane.data());
            appendRunLength(plane.data(), plane.size(), encoded);
        }
        std::fwrite(encoded.data(), 1, encoded.size(), out);
    }
    return succeeded();
}

} // namespace vornakel
