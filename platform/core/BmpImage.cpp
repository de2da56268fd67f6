/*
 * Reads and writes little-endian BMP header fields. writeBmpHeader and makeBmpImage produce the
 * program's 24-bit bottom-up format. parseBmp24Layout checks a header of that format against the
 * file length, and parseBmp24 uses it to point into bytes already in memory. bmpFileFacts reads
 * headers of any bit depth only to report the size and whether the rows fit.
 */
#include "platform/core/BmpImage.h"

#include <algorithm>
#include <cstring>

namespace vornakel {

std::uint16_t readLe16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

std::uint32_t readLe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

void writeLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void writeLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Offsets: 2 file size, 10 pixel offset, 14 info size, 18 width, 22 height, 26 planes, 28 bits, 34
// image size; compression at 30 stays 0 from the memset. For 3 x 2 the stride is 12 and the file
// 78 bytes.
void writeBmpHeader(std::uint8_t* out, std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t imageSize = std::uint32_t(bmpRowStride(width) * height);
    std::memset(out, 0, kBmpHeaderSize);
    out[0] = 'B';
    out[1] = 'M';
    writeLe32(out + 2, std::uint32_t(kBmpHeaderSize) + imageSize);
    writeLe32(out + 10, std::uint32_t(kBmpHeaderSize));
    writeLe32(out + 14, 40);
    writeLe32(out + 18, width);
    writeLe32(out + 22, height);
    writeLe16(out + 26, 1);
    writeLe16(out + 28, 24);
    writeLe32(out + 34, imageSize);
}

BmpImage makeBmpImage(std::uint32_t width, std::uint32_t height)
{
    BmpImage image(bmpFileSize(width, height), 0);
    writeBmpHeader(image.data(), width, height);
    return image;
}

std::uint16_t bmpWidth16(std::span<const std::uint8_t> image)
{
    // Only the low 16 bits of the 32-bit field are read; a buffer shorter than the header gives 0.
    return image.size() >= kBmpHeaderSize ? readLe16(image.data() + 18) : 0;
}

std::uint16_t bmpHeight16(std::span<const std::uint8_t> image)
{
    return image.size() >= kBmpHeaderSize ? readLe16(image.data() + 22) : 0;
}

std::optional<BmpLayout> parseBmp24Layout(std::span<const std::uint8_t> header, std::uint64_t fileSize)
{
    if (header.size() < kBmpHeaderSize || header[0] != 'B' || header[1] != 'M')
        return std::nullopt;
    const std::uint8_t* h = header.data();
    const std::uint32_t offset = readLe32(h + 10);
    const std::uint32_t infoSize = readLe32(h + 14);
    if (infoSize < 40)
        return std::nullopt;
    const auto width = std::int32_t(readLe32(h + 18));
    const auto height = std::int32_t(readLe32(h + 22));
    // One plane, 24 bits and compression 0 are the only kind BmpView's rows can be read from.
    if (readLe16(h + 26) != 1 || readLe16(h + 28) != 24 || readLe32(h + 30) != 0)
        return std::nullopt;
    // INT32_MIN is refused because negating it overflows; a negative height means top-down rows.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return std::nullopt;
    BmpLayout layout;
    layout.width = std::uint32_t(width);
    layout.topDown = height < 0;
    layout.height = std::uint32_t(height < 0 ? -height : height);
    layout.stride = bmpRowStride(layout.width);
    layout.pixelOffset = offset;
    // 64-bit sums cannot wrap. Pixels must start past both headers and all rows must fit: 3 x -2
    // at offset 54 needs 54 + 12 x 2 = 78 bytes.
    const std::uint64_t needed = std::uint64_t(offset) + std::uint64_t(layout.stride) * layout.height;
    if (offset < 14 + std::uint64_t(infoSize) || needed > fileSize)
        return std::nullopt;
    return layout;
}

std::optional<BmpView> parseBmp24(std::span<const std::uint8_t> bytes)
{
    const auto layout = parseBmp24Layout(bytes, bytes.size());
    if (!layout)
        return std::nullopt;
    BmpView view;
    view.width = layout->width;
    view.height = layout->height;
    view.topDown = layout->topDown;
    view.stride = layout->stride;
    // The view points into bytes and is usable only while they live.
    view.pixels = bytes.data() + layout->pixelOffset;
    return view;
}

std::optional<BmpFileFacts> bmpFileFacts(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t kFileHeader = 14;
    // 26 bytes cover the 12-byte OS/2 header; larger kinds need the full 54, checked below.
    if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const std::uint8_t* h = bytes.data();
    const std::uint32_t infoSize = readLe32(h + 14);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0, colours = 0, entryBytes = 4;
    if (infoSize == 12) { // the old OS/2 header
        width = readLe16(h + 18);
        height = readLe16(h + 20);
        bits = readLe16(h + 24);
        entryBytes = 3;
    } else if (infoSize >= 40 && bytes.size() >= kBmpHeaderSize) {
        width = std::int32_t(readLe32(h + 18));
        height = std::int32_t(readLe32(h + 22));
        bits = readLe16(h + 28);
        compression = readLe32(h + 30);
        colours = readLe32(h + 46);
    } else {
        return std::nullopt;
    }
    BmpFileFacts facts;
    facts.width = width;
    facts.height = height < 0 ? -height : height;
    // Uncompressed rows, plain or with channel masks; run-length and embedded JPEG or PNG data
    // have no fixed size.
    constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return facts;
    // Values that give no row size leave cutShort false, as compressed data does.
    if (width <= 0 || height == 0 || bits == 0 || bits > 32 || colours > 256)
        return facts;
    // The rows start at the offset the header gives, or after the colour table and masks when
    // those reach further (decoders read on from there).
    std::uint64_t tables = 0;
    // An 8-bit file with colours 0 has 256 entries of 4 bytes, 1024 in all; OS/2 entries take 3. A
    // 40-byte header with masks keeps 3 or 4 of them after it.
    if (bits <= 8)
        tables = std::uint64_t(colours != 0 ? colours : 1u << bits) * entryBytes;
    else if (infoSize == 40 && compression != kRgb)
        tables = compression == kBitFields ? 12 : 16;
    const std::uint64_t start = std::max<std::uint64_t>(readLe32(h + 10), kFileHeader + infoSize + tables);
    // Rows hold width x bits rounded up to 32 bits: 5 one-bit pixels take 4 bytes.
    const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    facts.cutShort = start + stride * std::uint64_t(facts.height) > bytes.size();
    return facts;
}

} // namespace vornakel
