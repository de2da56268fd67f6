/*
 * Turns rows of a BMP view into the layout a writer asks for: rgb and grey reuse one buffer of
 * three bytes a pixel, while channel writes into the caller's memory.
 */
#include "platform/formats/BmpRowReader.h"

namespace vornakel {

BmpRowReader::BmpRowReader(const BmpView& picture) : picture_(picture), row_(std::size_t(picture.width) * 3) {}

void bgrToRgb(const std::uint8_t* bgr, std::uint32_t width, std::uint8_t* rgb)
{
    for (std::uint32_t x = 0; x < width; ++x, bgr += 3, rgb += 3) {
        rgb[0] = bgr[2];
        rgb[1] = bgr[1];
        rgb[2] = bgr[0];
    }
}

std::span<std::uint8_t> BmpRowReader::rgb(std::uint32_t y)
{
    bgrToRgb(bgr(y), picture_.width, row_.data());
    return {row_.data(), std::size_t(picture_.width) * 3};
}

std::span<std::uint8_t> BmpRowReader::grey(std::uint32_t y)
{
    const std::uint8_t* in = bgr(y);
    for (std::uint32_t x = 0; x < picture_.width; ++x, in += 3)
        row_[x] = greyLevel(in[2], in[1], in[0]);
    return {row_.data(), picture_.width};
}

void BmpRowReader::channel(std::uint32_t y, Channel which, std::uint8_t* out) const
{
    // Offset into each blue-green-red triple: red is byte 2, green 1 and blue 0.
    const std::uint8_t* in = bgr(y) + (which == Channel::Red ? 2 : which == Channel::Green ? 1 : 0);
    for (std::uint32_t x = 0; x < picture_.width; ++x, in += 3)
        out[x] = *in;
}

} // namespace vornakel
