// Macintosh PICT, picture version 2: one DirectBitsRect opcode holding the whole picture as
// 32-bit direct pixels with three 8-bit components (no alpha), packType 4: every row is stored as
// its red, green and blue planes one after the other, compressed with PackBits.
#include "platform/formats/BigEndian.h"
#include "platform/formats/BmpRowReader.h"
#include "platform/formats/PictureWriters.h"

namespace vornakel {

namespace {

constexpr std::size_t kFileHeaderSize = 512; // application header, all zero
constexpr std::uint32_t kResolution72Dpi = 0x00480000; // 72.0 as 16.16 fixed point
constexpr std::uint32_t kMaxRowBytes = 0x3FFE;         // rowBytes is a 14-bit field
constexpr std::uint32_t kMaxHeight = 0x7FFF;           // coordinates are signed 16-bit

enum Opcode : std::uint16_t {
    kClipRegion = 0x0001,
    kVersion = 0x0011,
    kDirectBitsRect = 0x009A,
    kEndOfPicture = 0x00FF,
    kVersion2 = 0x02FF,
    kHeader = 0x0C00,
};

// Width of the stored pixel map. Readers disagree on rows that are too short to pack and on when
// a row's byte count takes two bytes: QuickDraw decides by rowBytes (4 x width: under 8 unpacked,
// over 250 a two-byte count), ImageMagick by 3 x width (under 8, over 200). The pixel map is
// widened where they would disagree; the source rectangle keeps the picture's own width.
std::uint32_t storedWidth(std::uint32_t width)
{
    if (width < 3)
        return 3;
    if (width >= 63 && width <= 66)
        return 67;
    return width;
}

void appendRect(std::vector<std::uint8_t>& out, std::uint32_t height, std::uint32_t width)
{
    appendBe16(out, 0); // top
    appendBe16(out, 0); // left
    appendBe16(out, std::uint16_t(height));
    appendBe16(out, std::uint16_t(width));
}

// PackBits: a header byte n followed by n + 1 literal bytes (n in 0..127), or a byte 1 - n
// followed by one byte to repeat n times (n in 2..128).
void appendPackBits(const std::uint8_t* in, std::size_t length, std::vector<std::uint8_t>& out)
{
    std::size_t x = 0;
    while (x < length) {
        std::size_t run = 1;
        while (x + run < length && run < 128 && in[x + run] == in[x])
            ++run;
        if (run >= 3) {
            out.push_back(std::uint8_t(1 - int(run)));
            out.push_back(in[x]);
            x += run;
            continue;
        }
        std::size_t end = x;
        while (end < length && end - x < 128
               && !(end + 2 < length && in[end] == in[end + 1] && in[end] == in[end + 2]))
            ++end;
        out.push_back(std::uint8_t(end - x - 1));
        out.insert(out.end(), in + x, in + end);
        x = end;
    }
}

std::vector<std::uint8_t> pictureStart(std::uint32_t width, std::uint32_t height, std::uint32_t mapWidth)
{
    std::vector<std::uint8_t> out(kFileHeaderSize, 0);
    appendBe16(out, 0); // picture size, filled in at the end
    appendRect(out, height, width);
    appendBe16(out, kVersion);
    appendBe16(out, kVersion2);
    appendBe16(out, kHeader);
    appendBe16(out, 0xFFFE); // extended version 2 header
    appendBe16(out, 0);
    appendBe32(out, kResolution72Dpi);
    appendBe32(out, kResolution72Dpi);
    appendRect(out, height, width);
    appendBe32(out, 0);
    appendBe16(out, kClipRegion);
    appendBe16(out, 10); // a rectangular region
    appendRect(out, height, width);

    appendBe16(out, kDirectBitsRect);
    appendBe32(out, 0x000000FF); // base address placeholder of direct pixels
    appendBe16(out, std::uint16_t(0x8000 | (mapWidth * 4))); // rowBytes, flagged as a PixMap
    appendRect(out, height, mapWidth);
    appendBe16(out, 0);          // PixMap version
    appendBe16(out, 4);          // packType: component planes, PackBits
    appendBe32(out, 0);          // packSize
    appendBe32(out, kResolution72Dpi);
    appendBe32(out, kResolution72Dpi);
    appendBe16(out, 16);         // pixelType: RGBDirect
    appendBe16(out, 32);         // pixelSize
    appendBe16(out, 3);          // cmpCount
    appendBe16(out, 8);          // cmpSize
    appendBe32(out, 0);          // planeBytes
    appendBe32(out, 0);          // pmTable
    appendBe32(out, 0);          // pmReserved
    appendRect(out, height, width); // source rectangle
    appendRect(out, height, width); // destination rectangle
    appendBe16(out, 0);             // transfer mode: srcCopy
    return out;
}

} // namespace

ConversionResult writePict(const BmpView& picture, std::FILE* out)
{
    BmpRowReader rows(picture);
    const std::uint32_t mapWidth = storedWidth(rows.width());
    if (std::uint64_t(mapWidth) * 4 > kMaxRowBytes || rows.height() > kMaxHeight)
        return failed("图片太大，PICS（PICT）最多4095×32767像素");

    const std::vector<std::uint8_t> start = pictureStart(rows.width(), rows.height(), mapWidth);
    std::fwrite(start.data(), 1, start.size(), out);
    std::uint64_t written = start.size();

    const bool wordCounts = mapWidth * 4 > 250;
    std::vector<std::uint8_t> planes(std::size_t(mapWidth) * 3, 0);
    std::vector<std::uint8_t> packed;
    using Channel = BmpRowReader::Channel;
    for (std::uint32_t y = 0; y < rows.height(); ++y) {
        rows.channel(y, Channel::Red, planes.data());
        rows.channel(y, Channel::Green, planes.data() + mapWidth);
        rows.channel(y, Channel::Blue, planes.data() + 2 * mapWidth);
        packed.clear();
        packed.resize(wordCounts ? 2 : 1);
        appendPackBits(planes.data(), planes.size(), packed);
        const std::size_t count = packed.size() - (wordCounts ? 2 : 1);
        if (wordCounts) {
            packed[0] = std::uint8_t(count >> 8);
            packed[1] = std::uint8_t(count);
        } else {
            packed[0] = std::uint8_t(count);
        }
        std::fwrite(packed.data(), 1, packed.size(), out);
        written += packed.size();
    }

    std::vector<std::uint8_t> end;
    if (written % 2 != 0)
        end.push_back(0); // opcodes start at even offsets
    appendBe16(end, kEndOfPicture);
    std::fwrite(end.data(), 1, end.size(), out);
    written += end.size();

    // The 16-bit picture size field holds the low bits of the size after the file header.
    const std::uint64_t pictureSize = written - kFileHeaderSize;
    const std::uint8_t sizeField[2] = {std::uint8_t(pictureSize >> 8), std::uint8_t(pictureSize)};
    if (std::fseek(out, long(kFileHeaderSize), SEEK_SET) != 0)
        return failed("无法写入PICS（PICT）图片的大小");
    std::fwrite(sizeField, 1, 2, out);
    return succeeded();
}

} // namespace vornakel
