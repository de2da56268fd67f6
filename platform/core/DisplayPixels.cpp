/*
 * Converts pixels between an X server layout (bits per pixel, channel masks, scanline pad, byte
 * order) and 32-bit BGRX in memory with X set to 0xFF. isUsableLayout decides which layouts
 * qualify. DisplayPixelReader builds per-channel lookup tables once, plus a 65536-entry table for
 * 16-bit pixels, so each pixel costs only shifts, masks and lookups. DisplayPixelWriter goes back
 * from XRGB with three 256-entry tables.
 */
#include "platform/core/DisplayPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vornakel {

namespace {

int maskShift(std::uint32_t mask) { return std::countr_zero(mask); }
int maskBits(std::uint32_t mask) { return std::popcount(mask); }

// Shifted down, a run of ones plus 1 is a power of two: 0xF800 gives 0x1F + 1 = 0x20. Zero is
// refused first because countr_zero(0) is 32, too far to shift.
bool contiguous(std::uint32_t mask) { return mask != 0 && std::has_single_bit((mask >> maskShift(mask)) + 1); }

std::uint32_t loadPixel(const std::uint8_t* p, int bytes, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t(p[i]) << 8 * (bigEndian ? bytes - 1 - i : i);
    return value;
}

void storePixel(std::uint8_t* p, std::uint32_t value, int bytes, bool bigEndian)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = std::uint8_t(value >> 8 * (bigEndian ? bytes - 1 - i : i));
}

} // namespace

// The BGRX numbers below are stored as they are in memory.
static_assert(std::endian::native == std::endian::little);

bool isBgrxLayout(const PixelLayout& layout)
{
    return layout.bitsPerPixel == 32 && layout.redMask == 0xFF0000 && layout.greenMask == 0xFF00
           && layout.blueMask == 0xFF && !layout.mostSignificantByteFirst;
}

bool isUsableLayout(const PixelLayout& layout)
{
    const int bpp = layout.bitsPerPixel;
    if (bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    if (layout.scanlinePad < 8 || layout.scanlinePad % 8 != 0)
        return false;
    // A 32-bit shift would be undefined, so 32 bpp takes all bits directly; 16 bpp gives 0xFFFF.
    const std::uint32_t inside = bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1;
    const std::uint32_t masks[] = {layout.redMask, layout.greenMask, layout.blueMask};
    for (const std::uint32_t mask : masks)
        if (!contiguous(mask) || (mask & ~inside) != 0)
            return false;
    // The masks must not overlap: 565 with 0xF800, 0x7E0 and 0x1F passes.
    return (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
}

std::size_t layoutRowBytes(const PixelLayout& layout, std::uint32_t width)
{
    const std::size_t pad = std::size_t(layout.scanlinePad);
    const std::size_t bits = std::size_t(width) * std::size_t(layout.bitsPerPixel);
    // Rounds the row's bits up to the pad, then to bytes: 3 pixels of 24 bits padded to 32 give
    // 72, 96 bits, 12 bytes.
    return (bits + pad - 1) / pad * pad / 8;
}

std::uint8_t widenChannel(std::uint32_t value, int bits)
{
    if (bits >= 8) {
        const std::uint64_t full = (std::uint64_t(1) << bits) - 1;
        // Rounds value x 255 / full to nearest: 10 bits, 512 gives 262143 / 2046 = 128.
        return std::uint8_t((std::uint64_t(value) * 510 + full) / (2 * full));
    }
    std::uint32_t wide = 0;
    // Below 8 bits the value is repeated downward to fill the byte: 5-bit 0x10 gives 0x80 | 0x04 =
    // 0x84, and 0x1F gives 0xFF.
    int shift = 8 - bits;
    for (; shift > 0; shift -= bits)
        wide |= value << shift;
    return std::uint8_t(wide | value >> -shift);
}

std::uint32_t narrowChannel(std::uint8_t value, int bits)
{
    if (bits <= 8)
        return std::uint32_t(value) >> (8 - bits);
    // Repeats the byte downward the same way: 10 bits, 0xFF gives 0x3FC | 0x3 = 0x3FF.
    std::uint32_t narrow = 0;
    int shift = bits - 8;
    for (; shift > 0; shift -= 8)
        narrow |= std::uint32_t(value) << shift;
    return narrow | std::uint32_t(value) >> -shift;
}

DisplayPixelReader::DisplayPixelReader(const PixelLayout& layout) : layout_(layout)
{
    // Blue, green, red order makes index c the channel's byte in BGRX; entries are stored already
    // shifted there, and blue's also set the X byte, so OR-ing three lookups gives a whole pixel.
    const std::uint32_t masks[] = {layout.blueMask, layout.greenMask, layout.redMask};
    for (int c = 0; c < 3; ++c) {
        Channel& channel = channels_[c];
        const int bits = maskBits(masks[c]);
        // Beyond 16 bits, the lowest ones cannot change the rounded 8-bit value.
        const int readBits = std::min(bits, 16);
        // Skips the unread low bits; a mask 0x3FF00000 gives shift 20 and a 1024-entry table.
        channel.shift = maskShift(masks[c]) + bits - readBits;
        channel.mask = (1u << readBits) - 1;
        channel.table.resize(std::size_t(channel.mask) + 1);
        for (std::uint32_t i = 0; i <= channel.mask; ++i)
            channel.table[i] = std::uint32_t(widenChannel(i, readBits)) << 8 * c | (c == 0 ? 0xFF000000u : 0);
    }
    // Every raw 16-bit value maps to BGRX with one lookup.
    if (layout.bitsPerPixel == 16) {
        table16_.resize(65536);
        for (std::uint32_t p = 0; p < 65536; ++p)
            table16_[p] = bgrxOf(p);
    }
}

std::uint32_t DisplayPixelReader::bgrxOf(std::uint32_t pixel) const
{
    std::uint32_t bgrx = 0;
    for (const Channel& channel : channels_)
        bgrx |= channel.table[(pixel >> channel.shift) & channel.mask];
    return bgrx;
}

void DisplayPixelReader::toBgrx(const std::uint8_t* source, std::size_t sourceStride, std::uint32_t width,
                                std::uint32_t height, std::uint8_t* bgrx, std::size_t bgrxStride) const
{
    const int bytes = layout_.bitsPerPixel / 8;
    const bool bigEndian = layout_.mostSignificantByteFirst;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = source + sourceStride * y;
        std::uint8_t* dst = bgrx + bgrxStride * y;
        // Little-endian 16 and 32 bits have fast paths; 24-bit and big-endian pixels take the
        // general loop below.
        if (bytes == 2 && !bigEndian) {
            for (std::uint32_t x = 0; x < width; ++x, src += 2, dst += 4) {
                const std::uint32_t value = table16_[std::uint32_t(src[0]) | std::uint32_t(src[1]) << 8];
                std::memcpy(dst, &value, 4);
            }
            continue;
        }
        if (bytes == 4 && !bigEndian) {
            const Channel &blue = channels_[0], &green = channels_[1], &red = channels_[2];
            for (std::uint32_t x = 0; x < width; ++x, src += 4, dst += 4) {
                std::uint32_t pixel;
                std::memcpy(&pixel, src, 4);
                const std::uint32_t value = blue.table[(pixel >> blue.shift) & blue.mask]
                                            | green.table[(pixel >> green.shift) & green.mask]
                                            | red.table[(pixel >> red.shift) & red.mask];
                std::memcpy(dst, &value, 4);
            }
            continue;
        }
        for (std::uint32_t x = 0; x < width; ++x, src += bytes, dst += 4) {
            const std::uint32_t pixel = loadPixel(src, bytes, bigEndian);
            const std::uint32_t value = bytes == 2 ? table16_[pixel] : bgrxOf(pixel);
            // Written least significant byte first, so blue lands at byte 0.
            storePixel(dst, value, 4, false);
        }
    }
}

DisplayPixelWriter::DisplayPixelWriter(const PixelLayout& layout) : layout_(layout)
{
    // Each 8-bit value is narrowed to the mask's width and shifted into place: for 0xF800, 0xFF
    // gives 0x1F << 11 = 0xF800.
    const auto fill = [](std::uint32_t (&table)[256], std::uint32_t mask) {
        for (std::uint32_t v = 0; v < 256; ++v)
            table[v] = narrowChannel(std::uint8_t(v), maskBits(mask)) << maskShift(mask);
    };
    fill(red_, layout.redMask);
    fill(green_, layout.greenMask);
    fill(blue_, layout.blueMask);
}

std::uint32_t DisplayPixelWriter::pixelOf(std::uint32_t xrgb) const
{
    // The top byte of xrgb is ignored.
    return red_[(xrgb >> 16) & 0xFF] | green_[(xrgb >> 8) & 0xFF] | blue_[xrgb & 0xFF];
}

void DisplayPixelWriter::fromXrgb(const std::uint32_t* xrgb, std::size_t count, std::uint8_t* out) const
{
    // Each pixel is stored bitsPerPixel / 8 bytes wide in the server's byte order.
    const int bytes = layout_.bitsPerPixel / 8;
    for (std::size_t i = 0; i < count; ++i, out += bytes)
        storePixel(out, pixelOf(xrgb[i]), bytes, layout_.mostSignificantByteFirst);
}

} // namespace vornakel
