#pragma once
// Pixels as a TrueColor X display lays them out in memory (16-, 24- and 30-bit colour and any other
// channel masks), read into 8-bit-per-channel BGRX and written from 0x00RRGGBB. Pure code: no Qt,
// no X11.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornakel {

struct PixelLayout {
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    int bitsPerPixel = 0; // 16, 24 or 32 are read and written
    int scanlinePad = 32; // every row starts on a multiple of this many bits
    bool mostSignificantByteFirst = false;
};

// The layout whose pixels are BGRX bytes already: 32 bits, masks FF0000, FF00, FF, low byte first.
bool isBgrxLayout(const PixelLayout& layout);
// Whether the reader and writer below take this layout: 16, 24 or 32 bits per pixel, three
// non-empty masks of contiguous bits inside the pixel that do not overlap, a scanline pad that is a
// whole number of bytes.
bool isUsableLayout(const PixelLayout& layout);
// Bytes from the start of one row to the next for a row of width pixels.
std::size_t layoutRowBytes(const PixelLayout& layout, std::uint32_t width);

// A channel of `bits` bits as 8 bits: fewer bits are repeated from the top down into the low ones
// (0 stays 0, the full value becomes 255); more bits are scaled to the nearest 8-bit value.
std::uint8_t widenChannel(std::uint32_t value, int bits);
// An 8-bit channel as `bits` bits, which widenChannel turns back into the same 8 bits: fewer bits
// keep the top ones, more bits repeat the 8 from the top down.
std::uint32_t narrowChannel(std::uint8_t value, int bits);

// Reads rows of a usable layout into BGRX rows, the fourth byte of every pixel 0xFF.
class DisplayPixelReader {
public:
    explicit DisplayPixelReader(const PixelLayout& layout);
    void toBgrx(const std::uint8_t* source, std::size_t sourceStride, std::uint32_t width, std::uint32_t height,
                std::uint8_t* bgrx, std::size_t bgrxStride) const;
    // One pixel value (its bits as the masks read them) as BGRX in a 32-bit number.
    std::uint32_t bgrxOf(std::uint32_t pixel) const;

private:
    PixelLayout layout_;
    struct Channel {
        int shift = 0;                    // of the (at most 16 top) bits that are read
        std::uint32_t mask = 0;           // of those bits, after the shift
        std::vector<std::uint32_t> table; // their value in place in a BGRX number
    } channels_[3];
    std::vector<std::uint32_t> table16_; // 16-bit pixels: BGRX of every pixel value
};

// Writes 0x00RRGGBB pixels in a usable layout.
class DisplayPixelWriter {
public:
    explicit DisplayPixelWriter(const PixelLayout& layout);
    // count pixels into out, bitsPerPixel / 8 bytes each, one after the other.
    void fromXrgb(const std::uint32_t* xrgb, std::size_t count, std::uint8_t* out) const;
    std::uint32_t pixelOf(std::uint32_t xrgb) const;

private:
    PixelLayout layout_;
    std::uint32_t red_[256], green_[256], blue_[256];
};

} // namespace vornakel
