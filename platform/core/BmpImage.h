#pragma once
// BmpImage: the bytes of a 24-bit bottom-up BMP file (54-byte header, rows of blue-green-red
// pixels, each row padded to a multiple of 4 bytes). Pure code: no Qt, no X11.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vornakel {

using BmpImage = std::vector<std::uint8_t>;

inline constexpr std::size_t kBmpHeaderSize = 54;

// Bytes of one pixel row: 3 x width rounded up to a multiple of 4.
constexpr std::size_t bmpRowStride(std::size_t width) { return (width * 3 + 3) & ~std::size_t{3}; }

// Size of a whole BmpImage of that picture size.
constexpr std::size_t bmpFileSize(std::size_t width, std::size_t height)
{
    return kBmpHeaderSize + bmpRowStride(width) * height;
}

std::uint16_t readLe16(const std::uint8_t* p);
std::uint32_t readLe32(const std::uint8_t* p);
void writeLe16(std::uint8_t* p, std::uint16_t v);
void writeLe32(std::uint8_t* p, std::uint32_t v);

// Writes the 54-byte header of a width x height 24-bit picture into out[0..53].
void writeBmpHeader(std::uint8_t* out, std::uint32_t width, std::uint32_t height);

// A zero-filled (black) BmpImage of that size, header filled in.
BmpImage makeBmpImage(std::uint32_t width, std::uint32_t height);

// Width and height as the program reads them: header bytes 18-19 and 22-23.
std::uint16_t bmpWidth16(std::span<const std::uint8_t> image);
std::uint16_t bmpHeight16(std::span<const std::uint8_t> image);

// A parsed view of a BMP file that the program can read: uncompressed, 24 bits per pixel,
// bottom-up or top-down. Empty when the bytes are not such a BMP or are too short.
struct BmpView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    const std::uint8_t* pixels = nullptr; // first stored row
    std::size_t stride = 0;

    // Pixel row y counted from the top of the picture.
    const std::uint8_t* rowFromTop(std::uint32_t y) const
    {
        return pixels + stride * (topDown ? y : height - 1 - y);
    }
};
std::optional<BmpView> parseBmp24(std::span<const std::uint8_t> bytes);

// What the header of a BMP file of any kind says, before a decoder reads it.
struct BmpFileFacts {
    std::int64_t width = 0;
    std::int64_t height = 0; // rows, top-down or bottom-up
    // Uncompressed rows (any bit depth) that the file holds fewer of than the header promises.
    // Compressed rows have no fixed size and never count as cut short.
    bool cutShort = false;
};
// Empty when the bytes do not start with a BMP header of a known kind.
std::optional<BmpFileFacts> bmpFileFacts(std::span<const std::uint8_t> bytes);

// Where such a BMP file keeps its pixels, from its first kBmpHeaderSize bytes (or more) and its
// length: parseBmp24's checks without the pixels at hand, for reading them from the file bit by bit.
struct BmpLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    std::size_t stride = 0;
    std::uint64_t pixelOffset = 0; // of the first stored row
};
std::optional<BmpLayout> parseBmp24Layout(std::span<const std::uint8_t> header, std::uint64_t fileSize);

} // namespace vornakel
