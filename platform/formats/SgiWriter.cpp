// SGI image file: 512-byte big-endian header, then the red, green and blue channels one after the
// other, each stored uncompressed from the bottom row up.
#include "platform/formats/BigEndian.h"
#include "platform/formats/BmpRowReader.h"
#include "platform/formats/PictureWriters.h"

namespace vornakel {

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::uint16_t kMagic = 474;

} // namespace

ConversionResult writeSgi(const BmpView& picture, std::FILE* out)
{
    BmpRowReader rows(picture);
    if (rows.width() > 0xFFFF || rows.height() > 0xFFFF)
        return failed("图片太大，SGI最多65535×65535像素");

    std::vector<std::uint8_t> header;
    header.reserve(kHeaderSize);
    appendBe16(header, kMagic);
    header.push_back(0); // verbatim storage
    header.push_back(1); // one byte a sample
    appendBe16(header, 3); // dimensions: width, height, channels
    appendBe16(header, std::uint16_t(rows.width()));
    appendBe16(header, std::uint16_t(rows.height()));
    appendBe16(header, 3);
    appendBe32(header, 0);   // smallest sample
    appendBe32(header, 255); // largest sample
    header.resize(kHeaderSize, 0); // no name, normal colour map
    std::fwrite(header.data(), 1, header.size(), out);

    std::vector<std::uint8_t> line(rows.width());
    using Channel = BmpRowReader::Channel;
    for (Channel channel : {Channel::Red, Channel::Green, Channel::Blue}) {
        for (std::uint32_t y = rows.height(); y-- > 0;) {
            rows.channel(y, channel, line.data());
            std::fwrite(line.data(), 1, line.size(), out);
        }
    }
    return succeeded();
}

} // namespace vornakel
