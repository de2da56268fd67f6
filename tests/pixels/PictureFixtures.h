#pragma once
// Small pictures for the pixel tests: BmpImages built pixel by pixel, addressed as on screen.
#include <cstdint>
#include <random>

#include "platform/core/BmpImage.h"

namespace vornakel::pixels::test {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Offset of pixel (x, y), y counted from the top of the picture (bottom-up storage).
inline std::size_t pixelOffset(int width, int height, int x, int y)
{
    return kBmpHeaderSize + bmpRowStride(std::size_t(width)) * std::size_t(height - 1 - y) + 3 * std::size_t(x);
}

inline Rgb pixelAt(const BmpImage& image, int width, int height, int x, int y)
{
    const std::size_t o = pixelOffset(width, height, x, y);
    return {image[o + 2], image[o + 1], image[o]};
}

inline void setPixel(BmpImage& image, int width, int height, int x, int y, Rgb colour)
{
    const std::size_t o = pixelOffset(width, height, x, y);
    image[o] = std::uint8_t(colour.blue);
    image[o + 1] = std::uint8_t(colour.green);
    image[o + 2] = std::uint8_t(colour.red);
}

// A picture filled with one colour; padding bytes are set to padByte so that a change shows.
inline BmpImage solidPicture(int width, int height, Rgb colour, std::uint8_t padByte = 0xA5)
{
    BmpImage image = makeBmpImage(std::uint32_t(width), std::uint32_t(height));
    for (std::size_t i = kBmpHeaderSize; i < image.size(); ++i)
        image[i] = padByte;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setPixel(image, width, height, x, y, colour);
    return image;
}

// Random pixels and random padding bytes; the header is a proper one.
inline BmpImage randomPicture(int width, int height, std::mt19937& random)
{
    BmpImage image = makeBmpImage(std::uint32_t(width), std::uint32_t(height));
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = kBmpHeaderSize; i < image.size(); ++i)
        image[i] = std::uint8_t(byte(random));
    return image;
}

} // namespace vornakel::pixels::test
