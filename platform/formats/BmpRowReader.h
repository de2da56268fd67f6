#pragma once
// Hands the format writers the rows of a BMP picture from the top down, in the pixel layout each
// one needs, so that no writer deals with BMP row order, padding or blue-green-red order itself.
#include "platform/core/BmpImage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vornakel {

// Grey level of a colour pixel: ITU-R BT.601 luma, Y = (299 R + 587 G + 114 B) / 1000, rounded
// to the nearest integer, in integer arithmetic.
constexpr std::uint8_t greyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return std::uint8_t((299u * red + 587u * green + 114u * blue + 500u) / 1000u);
}

// Black and white: a pixel is black when its grey level is below 128, white otherwise.
constexpr bool isBlack(std::uint8_t greyLevel) { return greyLevel < 128; }

// One row of width blue-green-red pixels as red-green-blue, into rgb.
void bgrToRgb(const std::uint8_t* bgr, std::uint32_t width, std::uint8_t* rgb);

class BmpRowReader {
public:
    explicit BmpRowReader(const BmpView& picture);

    std::uint32_t width() const { return picture_.width; }
    std::uint32_t height() const { return picture_.height; }

    // Row y (0 = top) as stored: width blue-green-red pixels.
    const std::uint8_t* bgr(std::uint32_t y) const { return picture_.rowFromTop(y); }
    // Row y as red-green-blue pixels, in the reader's own buffer: valid until the next call.
    std::span<std::uint8_t> rgb(std::uint32_t y);
    // Row y as grey levels (greyLevel), one byte a pixel; valid until the next call.
    std::span<std::uint8_t> grey(std::uint32_t y);
    // One colour of row y, width bytes, into out.
    enum class Channel { Red, Green, Blue };
    void channel(std::uint32_t y, Channel which, std::uint8_t* out) const;

private:
    BmpView picture_;
    std::vector<std::uint8_t> row_;
};

} // namespace vornakel
